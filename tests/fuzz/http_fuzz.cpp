// The HTTP request parser on any bytes, as a connection meets them: pipelined requests one after
// another, each head followed by its body, fed once whole and once in pieces of sizes the input
// chooses.
//
// Findings: a crash; the two feedings disagreeing on any request or on the refusal (where a line
// or a chunk ends must not depend on how the bytes arrived); a refusal with a status the parser
// must never give; memory past the limits (a body longer than MaxBodyBytes, more headers than
// MaxHeaderCount); a parser that takes no bytes while asking for more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "net/HttpParser.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

net::THttpLimits FuzzLimits() {
  net::THttpLimits limits;
  limits.MaxRequestLine = 256;
  limits.MaxHeaderBytes = 512;
  limits.MaxHeaderCount = 8;
  limits.MaxBodyBytes = 1024;
  return limits;
}

// What a feeding made of the bytes: each request's parts in order, then the refusal (0: none).
struct TTrace {
  std::vector<std::string> Requests;
  int Refusal = 0;
  bool operator==(const TTrace&) const = default;
};

std::string Summary(const net::THttpRequest& r) {
  std::string text = r.Method + '\n' + r.Target + '\n' + std::to_string(r.MinorVersion) + '\n';
  for (const auto& [name, value] : r.Headers) text += name + ':' + value + '\n';
  return text + '\n' + r.Body;
}

void CheckBounds(const net::THttpParser& parser, const net::THttpLimits& limits) {
  Check(parser.Request().Body.size() <= limits.MaxBodyBytes);
  Check(parser.Request().Headers.size() <= limits.MaxHeaderCount);
}

// Feeds `input` in pieces: `sizes` gives each piece's length in turn (cycled), 0 means whole.
TTrace Feed(std::string_view input, const std::vector<std::size_t>& sizes) {
  const net::THttpLimits limits = FuzzLimits();
  net::THttpParser parser(limits);
  TTrace trace;
  std::size_t turn = 0;
  while (true) {
    const net::THttpParseState state = parser.State();
    CheckBounds(parser, limits);
    if (state == net::THttpParseState::Error) {
      const int s = parser.ErrorStatus();
      Check(s == 400 || s == 413 || s == 414 || s == 431 || s == 501 || s == 505);
      trace.Refusal = s;
      return trace;
    }
    if (state == net::THttpParseState::HeadComplete) {
      parser.ReadBody();
      continue;
    }
    if (state == net::THttpParseState::RequestComplete) {
      trace.Requests.push_back(Summary(parser.Request()));
      parser.Reset();
      continue;
    }
    if (input.empty()) return trace;
    std::size_t piece = sizes.empty() ? input.size() : sizes[turn++ % sizes.size()];
    if (piece == 0 || piece > input.size()) piece = input.size();
    const std::size_t taken = parser.Feed(input.substr(0, piece));
    Check(taken <= piece);
    Check(taken > 0 || parser.State() != net::THttpParseState::NeedMore);
    input.remove_prefix(taken);
  }
}

}  // namespace

// The first bytes up to a 0xff choose the piece sizes; the rest is what the client sent.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::size_t> sizes;
  std::size_t i = 0;
  while (i < size && i < 16 && data[i] != 0xff) sizes.push_back(1 + data[i++] % 16);
  if (i < size && data[i] == 0xff) ++i;
  const std::string_view input(reinterpret_cast<const char*>(data) + i, size - i);
  Check(Feed(input, {}) == Feed(input, sizes));
  Check(Feed(input, {}) == Feed(input, {1}));
  return 0;
}
