/*
 * Turns a byte stream into HTTP/1.x requests, one at a time, with bytes arriving split at any
 * point. Feed calls Step repeatedly, and Step dispatches on phase_: request line, headers, then a
 * pause at Head until ReadBody, then a Content-Length body or chunks and trailers, then Done.
 * Every line goes through TakeLine, which gathers partial lines in line_ across calls and applies
 * the size limits. Any refusal goes through Fail, which moves to Failed and Error; Feed then takes
 * nothing more, and Reset is the only way out.
 */
#include "net/HttpParser.h"

#include <algorithm>

namespace net {

namespace {

// A chunk-size line is a few hex digits and extensions this server ignores: far more than any
// client sends, far less than a memory concern.
constexpr std::size_t kMaxChunkLine = 1024;

// The tchar set of RFC 9110: digits, letters and the listed symbols.
bool IsTokenChar(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return IsTokenChar(static_cast<unsigned char>(c));
  });
}

// A field value's characters: visible ones, spaces, tabs and obs-text; no other control.
bool IsFieldText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c == '\t' || (c >= 0x20 && c != 0x7f);
  });
}

// Any non-empty run of visible ASCII; a space, control byte or byte of 0x7f or above is refused.
bool IsTargetText(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c > 0x20 && c < 0x7f;
  });
}

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Calls `each` with every comma-separated element of a list value, trimmed.
template <typename F>
void ForEachElement(std::string_view value, F each) {
  // An empty value or a trailing comma still yields an empty element; for "5," the callback sees
  // "5" and then "".
  while (true) {
    const std::size_t comma = value.find(',');
    each(Trim(value.substr(0, comma)));
    if (comma == std::string_view::npos) return;
    value.remove_prefix(comma + 1);
  }
}

// Digits only, no sign; false on anything else. A number past `cap` stops growing there: it is
// refused as too large whatever its digits.
bool ParseDecimal(std::string_view text, uint64_t cap, uint64_t& value) {
  if (text.empty()) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    // Saturates instead of overflowing: with cap 1000, "99999" reads 9, 99, 999 and then sticks at
    // 1001, so it is still accepted as digits and the caller's cap check turns it away.
    if (value <= cap / 10)
      value = value * 10 + static_cast<uint64_t>(c - '0');
    else
      value = cap + 1 > cap ? cap + 1 : cap;
  }
  return true;
}

}  // namespace

std::size_t THttpParser::Feed(std::string_view data) {
  std::size_t taken = 0;
  // Stops as soon as a step changes state_, so bytes after the head or the request stay with the
  // caller.
  while (taken < data.size() && state_ == THttpParseState::NeedMore) {
    taken += Step(data.substr(taken));
  }
  return taken;
}

std::size_t THttpParser::Step(std::string_view data) {
  switch (phase_) {
    case TPhase::RequestLine:
      // Set even for the blank lines skipped before a request, so Started reports any byte taken
      // since Reset.
      started_ = true;
      return StepRequestLine(data);
    case TPhase::Headers:
      return StepHeaderLine(data, false);
    case TPhase::LengthBody:
    case TPhase::ChunkData:
      return StepBody(data);
    case TPhase::ChunkSize:
      return StepChunkSize(data);
    case TPhase::ChunkDataEnd:
      return StepChunkDataEnd(data);
    case TPhase::Trailers:
      return StepHeaderLine(data, true);
    // Head, Done and Failed take nothing; Feed's loop never reaches them, because their state_ is
    // not NeedMore.
    default:
      return 0;
  }
}

void THttpParser::ReadBody() {
  // A no-op unless the head has just completed, so a second call or a call after an error changes
  // nothing.
  if (phase_ != TPhase::Head) return;
  state_ = THttpParseState::NeedMore;
  if (chunked_) {
    phase_ = TPhase::ChunkSize;
  } else if (contentLength_ > 0) {
    left_ = contentLength_;
    // Reserving is only done up to contentLength_, which ReadFraming has already held to
    // MaxBodyBytes.
    request_.Body.reserve(static_cast<std::size_t>(contentLength_));
    phase_ = TPhase::LengthBody;
  } else {
    phase_ = TPhase::Done;
    state_ = THttpParseState::RequestComplete;
  }
}

void THttpParser::Reset() {
  *this = THttpParser(limits_);
}

void THttpParser::Fail(int status, std::string problem) {
  phase_ = TPhase::Failed;
  state_ = THttpParseState::Error;
  errorStatus_ = status;
  errorProblem_ = std::move(problem);
  // A refused request always ends the connection, whatever the head asked for.
  keepAlive_ = false;
}

bool THttpParser::TakeLine(std::string_view data, std::size_t limit, int overStatus,
                           std::size_t& consumed) {
  const std::size_t lf = data.find('\n');
  const std::size_t count = lf == std::string_view::npos ? data.size() : lf + 1;
  // The limit counts the partial line already held, so a line split over many Feed calls is
  // bounded as a whole; on overflow nothing of `data` is taken.
  if (line_.size() + count > limit) {
    Fail(overStatus, overStatus == 414   ? "the request line is too long"
                     : overStatus == 431 ? "the header section is too large"
                                         : "a chunk size line is too long");
    consumed = 0;
    return false;
  }
  line_.append(data.data(), count);
  consumed = count;
  // A partial line stays in line_ and all its bytes count as taken; the next call appends to it.
  if (lf == std::string_view::npos) return false;
  if (line_.size() < 2 || line_[line_.size() - 2] != '\r') {
    Fail(400, "a line ends in a bare LF");
    return false;
  }
  line_.resize(line_.size() - 2);
  // Checked after the final CRLF is stripped, so any CR still present sits inside the line.
  if (line_.find('\r') != std::string::npos) {
    Fail(400, "a bare CR inside a line");
    return false;
  }
  return true;
}

std::size_t THttpParser::StepRequestLine(std::string_view data) {
  std::size_t consumed = 0;
  // The +2 makes room for the CRLF, so MaxRequestLine bounds the line's own text.
  if (!TakeLine(data, limits_.MaxRequestLine + 2, 414, consumed)) return consumed;
  // Empty lines before a request (a CRLF some clients add after a body) are passed over.
  if (!line_.empty() && ParseRequestLine(line_)) phase_ = TPhase::Headers;
  line_.clear();
  return consumed;
}

// "GET /a?b=1 HTTP/1.1" gives Path "/a" and Query "b=1"; "GET /a b HTTP/1.1" leaves "b HTTP/1.1"
// as the version and is refused with 400.
bool THttpParser::ParseRequestLine(std::string_view line) {
  const std::size_t first = line.find(' ');
  const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (second == std::string_view::npos) {
    Fail(400, "the request line is not \"method target version\"");
    return false;
  }
  const std::string_view method = line.substr(0, first);
  const std::string_view target = line.substr(first + 1, second - first - 1);
  if (!IsToken(method)) {
    Fail(400, "the method is not a token");
    return false;
  }
  if (!IsTargetText(target)) {
    Fail(400, "the request target is empty or holds a character it may not");
    return false;
  }
  if (!ParseVersion(line.substr(second + 1))) return false;
  request_.Method = method;
  request_.Target = target;
  const std::size_t question = target.find('?');
  request_.Path = target.substr(0, question);
  if (question != std::string_view::npos) request_.Query = target.substr(question + 1);
  return true;
}

bool THttpParser::ParseVersion(std::string_view version) {
  if (version == "HTTP/1.1" || version == "HTTP/1.0") {
    // The only two accepted versions differ in their last character, which gives the minor number.
    request_.MinorVersion = version.back() - '0';
    return true;
  }
  // "HTTP/2.0" is a version this code does not serve (505); "HTTP/" alone, or anything not shaped
  // like one, is a malformed line (400).
  const bool shaped = version.size() > 5 && version.substr(0, 5) == "HTTP/" &&
                      std::all_of(version.begin() + 5, version.end(),
                                  [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
  if (shaped) {
    Fail(505, "the HTTP version is not 1.0 or 1.1");
  } else {
    Fail(400, "the request line does not end in an HTTP version");
  }
  return false;
}

std::size_t THttpParser::StepHeaderLine(std::string_view data, bool trailer) {
  std::size_t consumed = 0;
  // Whatever is left of the section's budget: with MaxHeaderBytes 100 and 90 bytes already read,
  // the next line may hold at most 10 bytes, CRLF included. The min keeps the subtraction from
  // wrapping.
  const std::size_t budget =
      limits_.MaxHeaderBytes - std::min(sectionBytes_, limits_.MaxHeaderBytes);
  if (!TakeLine(data, budget, 431, consumed)) return consumed;
  // Counts the CRLF that TakeLine stripped, so the budget covers the bytes as sent.
  sectionBytes_ += line_.size() + 2;
  if (line_.empty()) {
    if (trailer) {
      phase_ = TPhase::Done;
      state_ = THttpParseState::RequestComplete;
    } else {
      FinishHead();
    }
  } else if (++sectionCount_ > limits_.MaxHeaderCount) {
    Fail(431, "too many header fields");
  } else {
    ParseHeaderLine(line_, !trailer);
  }
  line_.clear();
  return consumed;
}

bool THttpParser::ParseHeaderLine(std::string_view line, bool keep) {
  // line_ is never empty here, because StepHeaderLine treats the empty line as the end of the
  // section.
  if (line.front() == ' ' || line.front() == '\t') {
    Fail(400, "a header line is folded (starts with whitespace)");
    return false;
  }
  const std::size_t colon = line.find(':');
  const std::string_view name = line.substr(0, colon);
  if (colon == std::string_view::npos || !IsToken(name)) {
    Fail(400, "a header name is not a token followed by a colon");
    return false;
  }
  // Only spaces and tabs around the value are trimmed, so "Name:  v " is stored as "v".
  const std::string_view value = Trim(line.substr(colon + 1));
  if (!IsFieldText(value)) {
    Fail(400, "a header value holds a control character");
    return false;
  }
  // Trailers are read to find the end of the request but not kept: nothing here reads them,
  // and merging them into the head would let a body's end change what its head said.
  if (keep) request_.Headers.emplace_back(name, value);
  return true;
}

void THttpParser::FinishHead() {
  if (!ReadFraming()) return;
  bool close = false;
  bool keepAliveAsked = false;
  for (const auto& [name, value] : request_.Headers) {
    // Options are read from every Connection header and from every comma-separated element, in any
    // case; a single "close" anywhere wins.
    if (!EqualNoCase(name, "Connection")) continue;
    ForEachElement(value, [&](std::string_view option) {
      close = close || EqualNoCase(option, "close");
      keepAliveAsked = keepAliveAsked || EqualNoCase(option, "keep-alive");
    });
  }
  // HTTP/1.1 stays open unless close is present; HTTP/1.0 stays open only with keep-alive. For
  // example, 1.0 with "Connection: keep-alive" gives true.
  keepAlive_ = !close && (request_.MinorVersion == 1 || keepAliveAsked);
  const std::string* expect = request_.Header("Expect");
  expectContinue_ = request_.MinorVersion == 1 && expect && EqualNoCase(*expect, "100-continue");
  phase_ = TPhase::Head;
  state_ = THttpParseState::HeadComplete;
}

bool THttpParser::ReadFraming() {
  std::size_t encodings = 0;
  bool lengthSeen = false;
  for (const auto& [name, value] : request_.Headers) {
    if (EqualNoCase(name, "Transfer-Encoding")) {
      ++encodings;
      // The last Transfer-Encoding header decides chunked_; more than one of them is refused below
      // anyway.
      chunked_ = EqualNoCase(value, "chunked");
    } else if (EqualNoCase(name, "Content-Length")) {
      bool valid = true;
      ForEachElement(value, [&](std::string_view element) {
        uint64_t length = 0;
        // Repeated lengths, in one header as "5, 5" or in several headers, are accepted only when
        // all of them are equal; "5, 6" or an empty element is refused.
        valid = valid && ParseDecimal(element, limits_.MaxBodyBytes, length) &&
                (!lengthSeen || length == contentLength_);
        contentLength_ = length;
        lengthSeen = true;
      });
      if (!valid) {
        Fail(400, "Content-Length is not one decimal number");
        return false;
      }
    }
  }
  // Both framings together are refused rather than choosing one, since two readers could pick
  // differently.
  if (encodings > 0 && lengthSeen) {
    Fail(400, "both Content-Length and Transfer-Encoding");
    return false;
  }
  if (encodings > 1 || (encodings == 1 && !chunked_)) {
    chunked_ = false;
    Fail(501, "a transfer coding other than chunked");
    return false;
  }
  // Catches the saturated value from ParseDecimal as well as any exact value above the cap.
  if (contentLength_ > limits_.MaxBodyBytes) {
    Fail(413, "the body is larger than allowed");
    return false;
  }
  return true;
}

std::size_t THttpParser::StepBody(std::string_view data) {
  // Takes only what this body or chunk still lacks; the bytes after it belong to what follows.
  const auto count = static_cast<std::size_t>(std::min<uint64_t>(left_, data.size()));
  request_.Body.append(data.data(), count);
  left_ -= count;
  if (left_ == 0) {
    if (phase_ == TPhase::ChunkData) {
      phase_ = TPhase::ChunkDataEnd;
      // Resets the CRLF matcher, because that CRLF may itself arrive split across Feed calls.
      chunkEndSeen_ = 0;
    } else {
      phase_ = TPhase::Done;
      state_ = THttpParseState::RequestComplete;
    }
  }
  return count;
}

std::size_t THttpParser::StepChunkSize(std::string_view data) {
  std::size_t consumed = 0;
  if (!TakeLine(data, kMaxChunkLine, 400, consumed)) return consumed;
  if (ParseChunkSize(line_)) {
    if (left_ > 0) {
      phase_ = TPhase::ChunkData;
    } else {
      phase_ = TPhase::Trailers;
      // The trailers get a fresh header budget and field count of their own.
      sectionBytes_ = 0;
      sectionCount_ = 0;
    }
  }
  line_.clear();
  return consumed;
}

bool THttpParser::ParseChunkSize(std::string_view line) {
  // The running body may never exceed MaxBodyBytes, so each chunk may take at most the room left.
  // The check inside the loop refuses a size as soon as it passes that room, before it can
  // overflow.
  const uint64_t room = limits_.MaxBodyBytes - request_.Body.size();
  uint64_t size = 0;
  std::size_t i = 0;
  for (; i < line.size() && HexDigit(line[i]) >= 0; ++i) {
    size = size * 16 + static_cast<uint64_t>(HexDigit(line[i]));
    if (size > room) {
      Fail(413, "the body is larger than allowed");
      return false;
    }
  }
  const std::string_view rest = Trim(line.substr(i));
  // "1a;ext=x" gives 26 with extensions ignored; no leading hex digit, or trailing text that
  // starts with anything other than ';', is refused.
  if (i == 0 || (!rest.empty() && (rest.front() != ';' || !IsFieldText(rest)))) {
    Fail(400, "a chunk size is not a hex number");
    return false;
  }
  left_ = size;
  return true;
}

std::size_t THttpParser::StepChunkDataEnd(std::string_view data) {
  static constexpr std::string_view kEnd = "\r\n";
  std::size_t taken = 0;
  // chunkEndSeen_ keeps the count of CRLF bytes already matched, so "\r" in one call and "\n" in
  // the next still match.
  while (taken < data.size() && chunkEndSeen_ < kEnd.size()) {
    if (data[taken] != kEnd[chunkEndSeen_]) {
      Fail(400, "a chunk's data does not end in CRLF");
      return taken;
    }
    ++taken;
    ++chunkEndSeen_;
  }
  if (chunkEndSeen_ == kEnd.size()) phase_ = TPhase::ChunkSize;
  return taken;
}

}  // namespace net
