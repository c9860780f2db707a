/*
 * Builds the answer head and body as one string from a handler's response, keeping header lines
 * well formed and the server's own headers authoritative.
 */
#include "net/HttpAnswer.h"

#include <algorithm>

namespace net {

namespace {

bool ServerOwned(const std::string& name) {
  return EqualNoCase(name, "Content-Length") || EqualNoCase(name, "Transfer-Encoding") ||
         EqualNoCase(name, "Connection");
}

bool Writable(const std::string& name, const std::string& value) {
  const auto breaksLine = [](char c) { return c == '\r' || c == '\n'; };
  // Name bytes must be visible ASCII other than ':'; a header is dropped for its value only if the
  // value holds CR or LF.
  const auto nameChar = [](char c) { return c > 0x20 && c < 0x7f && c != ':'; };
  return !name.empty() && std::all_of(name.begin(), name.end(), nameChar) &&
         std::none_of(value.begin(), value.end(), breaksLine);
}

// 1xx and 204 answers carry no body and no length.
bool HasNoBody(int status) {
  return (status >= 100 && status < 200) || status == 204;
}

}  // namespace

std::string SerializeAnswer(const THttpResponse& response, int minorVersion, bool close) {
  // The status line always says HTTP/1.1, even to an HTTP/1.0 client.
  std::string out = "HTTP/1.1 " + std::to_string(response.Status) + " ";
  out += ReasonPhrase(response.Status);
  out += "\r\n";
  for (const auto& [name, value] : response.Headers) {
    if (ServerOwned(name) || !Writable(name, value)) continue;
    out += name + ": " + value + "\r\n";
  }
  const bool bodyless = HasNoBody(response.Status);
  if (!bodyless) out += "Content-Length: " + std::to_string(response.Body.size()) + "\r\n";
  // HTTP/1.1 keeps the connection by default, so keep-alive is spelled out only for minor version
  // 0.
  if (close) {
    out += "Connection: close\r\n";
  } else if (minorVersion == 0) {
    out += "Connection: keep-alive\r\n";
  }
  out += "\r\n";
  if (!bodyless) out += response.Body;
  return out;
}

}  // namespace net
