#pragma once

#include <string>

#include "net/HttpMessage.h"

namespace net {

// The bytes of an answer: the status line, the handler's headers, Content-Length, and
// "Connection: close" when the connection ends after it ("Connection: keep-alive" to an HTTP/1.0
// client that asked to keep it). The headers the server owns (Content-Length, Transfer-Encoding,
// Connection) and any header that could break the head (a CR or LF, a name that is not a token)
// are left out of what the handler set.
std::string SerializeAnswer(const THttpResponse& response, int minorVersion, bool close);

}  // namespace net
