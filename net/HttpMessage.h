#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the local HTTP service exchanges with the point-of-sale programs: a request, an answer,
// the limits a connection lives within and the calls the server makes to the service.

namespace net {

using THttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The connection a request came on, as the server saw it.
struct THttpPeer {
  std::string Address;   // the client's address as text
  bool NoDelay = false;  // TCP_NODELAY as read back from the socket after it was set
  bool Tls = false;      // the connection is encrypted
};

struct THttpRequest {
  std::string Method;    // as sent ("GET")
  std::string Target;    // the request target as sent
  std::string Path;      // Target up to '?', not decoded
  std::string Query;     // after the '?', not decoded ("" when none)
  int MinorVersion = 1;  // HTTP/1.<n>: 0 or 1
  THttpHeaders Headers;  // names as sent, values trimmed of OWS
  std::string Body;      // the whole body, de-chunked
  THttpPeer Peer;
  // The first header of that name (compared without case); nullptr when absent.
  const std::string* Header(std::string_view name) const;
};

// The query's name=value pairs, percent-decoded ('+' is a space); nullopt on a malformed escape.
std::optional<std::vector<std::pair<std::string, std::string>>> QueryParams(std::string_view query);

struct THttpResponse {
  int Status = 200;
  // The server adds Content-Length and, when closing, Connection: close.
  THttpHeaders Headers;
  std::string Body;
  bool Close = false;  // the connection ends after this answer
  // On an answer the server makes itself (a protocol error): what was wrong, for the log and the
  // body the Failure handler writes. Never sent by itself.
  std::string Problem;
  // Replaces a header of that name or adds it.
  void Set(std::string name, std::string value);
  const std::string* Header(std::string_view name) const;
};

// The standard reason phrase of a status ("Bad Request"); "Unknown" for one this server never
// meets.
std::string_view ReasonPhrase(int status);
// Header names and tokens compare without case.
bool EqualNoCase(std::string_view a, std::string_view b);
// The value of a hex digit (either case), or -1 for any other character.
int HexDigit(char c);

struct THttpLimits {
  std::size_t MaxRequestLine = 8 * 1024;   // longer: 414
  std::size_t MaxHeaderBytes = 16 * 1024;  // the whole header section; more: 431
  std::size_t MaxHeaderCount = 64;         // more: 431
  // For Content-Length (refused before reading) and chunked (refused as soon as the sum passes
  // it): 413.
  std::size_t MaxBodyBytes = 64 * 1024;
  int64_t ReadMs = 10000;   // from a request's first byte to its last; a slower client gets 408
  int64_t IdleMs = 5000;    // waiting for the first byte of a request; then closed quietly
  int64_t WriteMs = 10000;  // writing an answer; a client that does not read is dropped
  std::size_t MaxConnections = 64;  // at the limit a new connection closes the oldest idle one
  // Closing with input unread: the writing side ends first, then what still comes is read and
  // dropped for this long or this much, so that the client reads the answer before the close
  // (closing on unread input sends a reset, which may destroy the answer on its way).
  int64_t LingerMs = 1000;
  std::size_t LingerBytes = 256 * 1024;
};

struct THttpHandlers {
  // Called once the head is read, before any of the body: true with `refusal` filled refuses the
  // request; the refusal is answered at once and the connection closed without reading the body
  // (what is left of it can never be taken for a request of its own). Optional.
  std::function<bool(const THttpRequest& head, THttpResponse& refusal)> Screen;
  // The whole request.
  std::function<void(const THttpRequest& request, THttpResponse& response)> Handle;
  // Fills the body (and headers) of an answer the server makes itself: 400, 408, 413, 414, 431,
  // 501, 505 (and 500 when Handle threw); Status and Problem are already set; the connection
  // closes after it. Optional (empty body then).
  std::function<void(THttpResponse& response)> Failure;
  // After each answer was written or failed to be, for the log (the request may be a head only,
  // or empty for a request line too long); `ms` from the request's first byte. Optional.
  std::function<void(const THttpRequest&, const THttpResponse&, double ms)> Answered;
};

}  // namespace net
