/*
 * Helpers for requests and answers: ASCII case-insensitive header lookup and replacement,
 * query-string splitting with percent decoding, reason phrases and hex digits. Header lookups scan
 * the list in order, so the first header of a given name wins.
 */
#include "net/HttpMessage.h"

namespace net {

namespace {

char Lower(char c) {
  // Only ASCII letters are folded, independent of locale.
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

const std::string* Find(const THttpHeaders& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (EqualNoCase(key, name)) return &value;
  }
  return nullptr;
}

std::optional<std::string> Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] != '%') {
      out += text[i];
    } else {
      // An escape needs two characters after '%': in "a%4" the '%' is at 1, and 1 + 2 is 3, not
      // below the size 3, so the whole decode fails.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexDigit(text[i + 1]);
      const int low = HexDigit(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // "%2F" gives 2 * 16 + 15 = 47, the byte '/'; i then skips the two digits.
      out += static_cast<char>(high * 16 + low);
      i += 2;
    }
  }
  return out;
}

}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

const std::string* THttpRequest::Header(std::string_view name) const {
  return Find(Headers, name);
}

const std::string* THttpResponse::Header(std::string_view name) const {
  return Find(Headers, name);
}

// An existing header of that name keeps its place and only its value changes; otherwise the new
// header goes to the end.
void THttpResponse::Set(std::string name, std::string value) {
  for (auto& [key, old] : Headers) {
    if (EqualNoCase(key, name)) {
      old = std::move(value);
      return;
    }
  }
  Headers.emplace_back(std::move(name), std::move(value));
}

std::optional<std::vector<std::pair<std::string, std::string>>> QueryParams(
    std::string_view query) {
  std::vector<std::pair<std::string, std::string>> params;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    // Empty pairs from "&&" or a trailing '&' are skipped; "a=1&&b" yields (a, 1) and (b, "").
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    auto name = Decode(pair.substr(0, eq));
    // A pair without '=' gets an empty value; with several '=' the value keeps the later ones.
    auto value = Decode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
    // One bad escape anywhere rejects the whole query rather than dropping just that pair.
    if (!name || !value) return std::nullopt;
    params.emplace_back(std::move(*name), std::move(*value));
  }
  return params;
}

std::string_view ReasonPhrase(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 204:
      return "No Content";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 411:
      return "Length Required";
    case 413:
      return "Content Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 417:
      return "Expectation Failed";
    case 422:
      return "Unprocessable Content";
    case 423:
      return "Locked";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    case 505:
      return "HTTP Version Not Supported";
    default:
      // Any status not listed, e.g. 418, gets "Unknown".
      return "Unknown";
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // The -1 lets Decode reject a non-hex escape such as "%G1".
  return -1;
}

}  // namespace net
