// The request parser apart from any socket: every case is fed whole, a byte at a time and in
// random splits, and must come out the same.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "net/HttpAnswer.h"
#include "net/HttpParser.h"

namespace {

using net::THttpLimits;
using net::THttpParser;
using net::THttpParseState;

// Limits small enough for short inputs to reach: the 70-byte path makes a request line of 84 bytes
// against 64 (414), two 70-byte header values come to 150 header bytes against 128 (431), five
// headers pass the count of 4, and a Content-Length of 33 passes the body limit of 32 (413).
THttpLimits SmallLimits() {
  THttpLimits limits;
  limits.MaxRequestLine = 64;
  limits.MaxHeaderBytes = 128;
  limits.MaxHeaderCount = 4;
  limits.MaxBodyBytes = 32;
  return limits;
}

// Feeds `input` in pieces of the sizes `split` gives, going on with the body after the head;
// stops at the end of the request or an error. `taken` gets how many bytes the parser took.
THttpParseState Run(THttpParser& parser, const std::string& input,
                    const std::function<std::size_t()>& split, std::size_t& taken) {
  // taken counts only what Feed accepted, which may be less than the piece offered, so the next
  // piece starts right after it.
  taken = 0;
  while (true) {
    // The parser stops taking bytes at the end of the head until ReadBody is called; without this
    // call, a request with a body would have each feed take nothing, and the loop would never end.
    if (parser.State() == THttpParseState::HeadComplete) parser.ReadBody();
    const THttpParseState state = parser.State();
    if (state == THttpParseState::RequestComplete || state == THttpParseState::Error) break;
    // Input used up with the request unfinished also ends the run, so truncated input returns
    // whatever state the parser is in rather than hanging.
    if (taken == input.size()) break;
    // The last piece is cut to what is left, so a split of 1 << 30 feeds the rest at once.
    const std::size_t piece = std::min(split(), input.size() - taken);
    taken += parser.Feed(std::string_view(input).substr(taken, piece));
  }
  return parser.State();
}

// The outcome of one input fed whole, byte by byte and in random pieces: they must agree.
struct TOutcome {
  THttpParseState State;
  int Status;
  net::THttpRequest Request;
};

// Seven feeds: whole, one byte at a time, and five with pieces of 1 to 9 bytes. The generator is
// seeded with 7 so failures repeat, and all five random splits draw from the one generator, so
// each gets a different run of sizes. Every later outcome is checked against the first, the whole
// feed, which is the one returned.
TOutcome FeedEveryWay(const std::string& input, const THttpLimits& limits = SmallLimits()) {
  std::vector<std::function<std::size_t()>> splits = {
      [] { return std::size_t(1) << 30; },
      [] { return std::size_t(1); },
  };
  std::mt19937 random(7);
  for (int i = 0; i < 5; ++i) splits.push_back([&random] { return 1 + random() % 9; });
  std::optional<TOutcome> first;
  for (const auto& split : splits) {
    THttpParser parser(limits);
    std::size_t taken = 0;
    const THttpParseState state = Run(parser, input, split, taken);
    // Only the state, error status and body are compared across feeds; the other request fields
    // are checked by the callers on the returned outcome.
    TOutcome outcome{state, parser.ErrorStatus(), parser.Request()};
    if (!first) {
      first = outcome;
      continue;
    }
    EXPECT_EQ(outcome.State, first->State) << input;
    EXPECT_EQ(outcome.Status, first->Status) << input;
    EXPECT_EQ(outcome.Request.Body, first->Request.Body) << input;
  }
  return *first;
}

struct TCase {
  const char* Name;
  std::string Input;
  int Status;  // 0: a whole request
};

TEST(HttpParserTest, AcceptsAndRefusesAsTheProtocolSays) {
  const std::string big(70, 'a');
  // Some cases pin down choices: an equal Content-Length that is repeated or listed is accepted, a
  // length too big for 64 bits is 413 rather than 400, and chunked named twice is 501.
  const std::vector<TCase> cases = {
      {"plain GET", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", 0},
      {"empty lines before the request", "\r\n\r\nGET / HTTP/1.1\r\n\r\n", 0},
      {"HTTP/1.0", "GET / HTTP/1.0\r\n\r\n", 0},
      {"bare LF", "GET / HTTP/1.1\nHost: x\n\n", 400},
      {"CR inside a line", "GET / HTTP/1.1\r\nA: b\rc\r\n\r\n", 400},
      {"method not a token", "G(T / HTTP/1.1\r\n\r\n", 400},
      {"two spaces", "GET  / HTTP/1.1\r\n\r\n", 400},
      {"no version", "GET /\r\n\r\n", 400},
      {"not HTTP", "GET / FTP/1.1\r\n\r\n", 400},
      {"HTTP/2", "GET / HTTP/2\r\n\r\n", 505},
      {"HTTP/1.2", "GET / HTTP/1.2\r\n\r\n", 505},
      {"request line too long", "GET /" + big + " HTTP/1.1\r\n\r\n", 414},
      {"folded header", "GET / HTTP/1.1\r\nA: b\r\n  c\r\n\r\n", 400},
      {"space before colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", 400},
      {"header without colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", 400},
      {"control in value", "GET / HTTP/1.1\r\nA: b\x01\r\n\r\n", 400},
      {"too many headers", "GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\nE: 5\r\n\r\n", 431},
      {"header section too large", "GET / HTTP/1.1\r\nA: " + big + "\r\nB: " + big + "\r\n\r\n",
       431},
      {"negative length", "POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n", 400},
      {"signed length", "POST / HTTP/1.1\r\nContent-Length: +5\r\n\r\n", 400},
      {"empty length", "POST / HTTP/1.1\r\nContent-Length:\r\n\r\n", 400},
      {"differing lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab",
       400},
      {"same length twice", "POST / HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nab",
       0},
      {"length list of one value", "POST / HTTP/1.1\r\nContent-Length: 2, 2\r\n\r\nab", 0},
      {"length too large", "POST / HTTP/1.1\r\nContent-Length: 33\r\n\r\n", 413},
      {"length past 64 bits", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n",
       413},
      {"length and chunked",
       "POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
      {"gzip coding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 501},
      {"gzip then chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", 501},
      {"chunked twice",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
      {"chunk size not hex", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
      {"chunk size line too long",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1;" + std::string(2000, 'x'), 400},
      {"chunk data without CRLF",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabX\r\n0\r\n\r\n", 400},
      {"chunks past the body limit",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n" + std::string(16, 'a') +
           "\r\n11\r\n",
       413},
      {"huge chunk size",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffff\r\n", 413},
      {"trailers too many",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\n"
       "E: 5\r\n\r\n",
       431},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TOutcome outcome = FeedEveryWay(c.Input);
    // Status 0 means the request must finish; otherwise it must end in Error with exactly that
    // status, whichever way it was fed.
    if (c.Status == 0) {
      EXPECT_EQ(outcome.State, THttpParseState::RequestComplete);
    } else {
      EXPECT_EQ(outcome.State, THttpParseState::Error);
      EXPECT_EQ(outcome.Status, c.Status);
    }
  }
}

// Header lookup ignores case and trims the value, so Host:  till  reads as till. An empty value is
// present as an empty string, and an absent header is null. Target keeps its percent escapes and
// is split at the ? into Path and Query.
TEST(HttpParserTest, ReadsTheRequestsParts) {
  const TOutcome outcome = FeedEveryWay(
      "PUT /refund/a%20b?x=1&y=2 HTTP/1.1\r\nHost:  till  \r\nX-Empty:\r\nContent-Length: 5\r\n"
      "\r\nhello");
  ASSERT_EQ(outcome.State, THttpParseState::RequestComplete);
  const net::THttpRequest& r = outcome.Request;
  EXPECT_EQ(r.Method, "PUT");
  EXPECT_EQ(r.Target, "/refund/a%20b?x=1&y=2");
  EXPECT_EQ(r.Path, "/refund/a%20b");
  EXPECT_EQ(r.Query, "x=1&y=2");
  EXPECT_EQ(r.MinorVersion, 1);
  ASSERT_NE(r.Header("host"), nullptr);
  EXPECT_EQ(*r.Header("HOST"), "till");
  ASSERT_NE(r.Header("x-empty"), nullptr);
  EXPECT_EQ(*r.Header("x-empty"), "");
  EXPECT_EQ(r.Header("Accept"), nullptr);
  EXPECT_EQ(r.Body, "hello");
}

// Transfer-Encoding is matched regardless of case. The sizes 4 and 5 are hex, anything after a
// semicolon is dropped, 000 is the last chunk, and its trailer never becomes a header.
TEST(HttpParserTest, DechunksAndDropsExtensionsAndTrailers) {
  const TOutcome outcome = FeedEveryWay(
      "POST / HTTP/1.1\r\nTransfer-Encoding: Chunked\r\n\r\n"
      "4;name=value\r\nWiki\r\n5 ; x\r\npedia\r\n000\r\nChecksum: 1\r\n\r\n");
  ASSERT_EQ(outcome.State, THttpParseState::RequestComplete);
  EXPECT_EQ(outcome.Request.Body, "Wikipedia");
  EXPECT_EQ(outcome.Request.Header("Checksum"), nullptr);
}

// Feed stops at the end of each head and takes nothing more until ReadBody. After the body it
// stops at the request's last byte, so taken lands exactly on the second request, which Reset lets
// the same parser read.
TEST(HttpParserTest, StopsAtTheEndOfEachPipelinedRequest) {
  const std::string first = "POST /a HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc";
  const std::string second = "GET /b HTTP/1.1\r\n\r\n";
  const std::string both = first + second;
  THttpParser parser(SmallLimits());
  std::size_t taken = parser.Feed(both);
  ASSERT_EQ(parser.State(), THttpParseState::HeadComplete);
  EXPECT_EQ(parser.Feed(std::string_view(both).substr(taken)), 0u) << "nothing past the head";
  parser.ReadBody();
  taken += parser.Feed(std::string_view(both).substr(taken));
  ASSERT_EQ(parser.State(), THttpParseState::RequestComplete);
  EXPECT_EQ(taken, first.size());
  EXPECT_EQ(parser.Request().Body, "abc");

  parser.Reset();
  EXPECT_FALSE(parser.Started());
  taken += parser.Feed(std::string_view(both).substr(taken));
  ASSERT_EQ(parser.State(), THttpParseState::HeadComplete);
  EXPECT_EQ(taken, both.size());
  EXPECT_EQ(parser.Request().Path, "/b");
  // With neither a length nor chunked, the body is empty, and ReadBody completes the request at
  // once.
  parser.ReadBody();
  EXPECT_EQ(parser.State(), THttpParseState::RequestComplete);
}

// Keep-alive is on by default for 1.1 and off for 1.0. A close token anywhere in the Connection
// list turns it off, regardless of case. 100-continue is honoured only for 1.1 with a non-zero
// length.
TEST(HttpParserTest, KeepAliveAndContinueFollowTheHead) {
  struct TKeep {
    std::string Head;
    bool KeepAlive;
    bool Continue;
  };
  const std::vector<TKeep> cases = {
      {"GET / HTTP/1.1\r\n", true, false},
      {"GET / HTTP/1.1\r\nConnection: Close\r\n", false, false},
      {"GET / HTTP/1.1\r\nConnection: upgrade, close\r\n", false, false},
      {"GET / HTTP/1.0\r\n", false, false},
      {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n", true, false},
      {"POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n", true, true},
      {"POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 0\r\n", true, false},
      {"POST / HTTP/1.0\r\nExpect: 100-continue\r\nContent-Length: 2\r\n", false, false},
  };
  for (const TKeep& c : cases) {
    SCOPED_TRACE(c.Head);
    THttpParser parser(SmallLimits());
    parser.Feed(c.Head + "\r\n");
    ASSERT_EQ(parser.State(), THttpParseState::HeadComplete);
    EXPECT_EQ(parser.KeepAlive(), c.KeepAlive);
    EXPECT_EQ(parser.ExpectsContinue(), c.Continue);
  }
}

// A client streaming an endless chunked body is refused once the sum passes the limit, with the
// parser having kept no more than the limit.
TEST(HttpParserTest, AnEndlessChunkedBodyStopsAtTheLimit) {
  THttpLimits limits;
  limits.MaxBodyBytes = 1000;
  THttpParser parser(limits);
  parser.Feed("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n");
  parser.ReadBody();
  // Each chunk carries 0x64, that is 100, bytes: ten chunks fill the 1000-byte limit exactly and
  // the eleventh is refused, which is why fed ends at 11.
  const std::string chunk = "64\r\n" + std::string(100, 'x') + "\r\n";
  int fed = 0;
  while (parser.State() == THttpParseState::NeedMore && fed < 1000) {
    parser.Feed(chunk);
    ++fed;
  }
  EXPECT_EQ(parser.State(), THttpParseState::Error);
  EXPECT_EQ(parser.ErrorStatus(), 413);
  EXPECT_EQ(fed, 11);
  EXPECT_LE(parser.Request().Body.size(), limits.MaxBodyBytes);
}

TEST(HttpParserTest, QueryParamsDecode) {
  // Both + and %20 decode to a space, the empty pair between && is skipped, a name without = gets
  // an empty value, and escapes become raw bytes.
  const auto params = net::QueryParams("a=1&b=x%20y+z&&flag&c=%E2%82%AC");
  ASSERT_TRUE(params.has_value());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"a", "1"}, {"b", "x y z"}, {"flag", ""}, {"c", "\xE2\x82\xAC"}};
  EXPECT_EQ(*params, expected);
  // An empty query is an empty list, not a failure; a % without two hex digits, whether in a value
  // or a name, fails the whole query.
  EXPECT_TRUE(net::QueryParams("")->empty());
  for (const char* bad : {"a=%", "a=%4", "a=%zz", "%g1=2"}) {
    EXPECT_FALSE(net::QueryParams(bad).has_value()) << bad;
  }
}

TEST(HttpAnswerTest, WritesTheServersOwnHeadersOnly) {
  net::THttpResponse response;
  response.Status = 404;
  // Set replaces regardless of the name's case, so the later value wins under the first spelling.
  // The body's own length replaces the 999, the Connection header follows the call's arguments
  // rather than the one set, and a header whose value holds CRLF is left out.
  response.Set("Content-Type", "text/plain");
  response.Set("content-type", "application/json");
  response.Set("Content-Length", "999");
  response.Set("Connection", "keep-alive");
  response.Set("X-Evil", "a\r\nSet-Cookie: b");
  response.Body = "none";
  EXPECT_EQ(net::SerializeAnswer(response, 1, true),
            "HTTP/1.1 404 Not Found\r\nContent-Type: application/json\r\nContent-Length: 4\r\n"
            "Connection: close\r\n\r\nnone");
  // A 204 answer drops its body and carries no Content-Length.
  net::THttpResponse empty;
  empty.Status = 204;
  empty.Body = "dropped";
  EXPECT_EQ(net::SerializeAnswer(empty, 0, false),
            "HTTP/1.1 204 No Content\r\nConnection: keep-alive\r\n\r\n");
}

}  // namespace
