/*
 * Recognises PostgreSQL URIs by their scheme in any case, lowercases that scheme for the client
 * library, and builds a copy without passwords for logs. RedactedLocation splits the text at the
 * first '?' after the scheme. The part before it loses the password of its user part. The query
 * loses every parameter whose percent-decoded name is "password". A location without either scheme
 * is returned unchanged.
 */
#include "register/ServerUri.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace refreg {

namespace {

// Written in lower case: SchemeLength lowers only the location's characters before comparing.
constexpr std::string_view kSchemes[] = {"postgresql://", "postgres://"};

size_t SchemeLength(std::string_view location) {
  for (std::string_view scheme : kSchemes) {
    // A shorter location cannot match, and the check keeps std::equal within it.
    if (location.size() < scheme.size()) continue;
    const bool same =
        std::equal(scheme.begin(), scheme.end(), location.begin(),
                   [](char s, char l) { return s == std::tolower(static_cast<unsigned char>(l)); });
    if (same) return scheme.size();
  }
  // Zero means no server scheme; callers use it both as a test and as a prefix length.
  return 0;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The client library decodes %XX in parameter names too: "p%61ssword" is the password.
std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A '%' needs two hex digits after it to be decoded: "%41" becomes "A", while "%4" or "%zz"
    // are kept as written.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      // Skips the two digits; the loop's ++i then moves past them.
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// "user:secret@host:5432,other/db" -> "user@host:5432,other/db". The user part ends at the last
// '@' before the path, so that an unencoded '@' in a password cannot leave a piece of it behind.
std::string WithoutUserPassword(std::string_view rest) {
  // With no '/', find gives npos and the whole rest is the authority.
  const std::string_view authority = rest.substr(0, rest.find('/'));
  const size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(rest);
  const std::string_view userInfo = authority.substr(0, at);
  // "user:secret@host" has '@' at 11; the user info "user:secret" is cut at ':' (4), giving "user"
  // + "@host". A user part with no ':' is kept whole.
  return std::string(userInfo.substr(0, userInfo.find(':'))) + std::string(rest.substr(at));
}

std::string WithoutPasswordParameter(std::string_view query) {
  std::string kept;
  while (!query.empty()) {
    // find gives npos for the last item; min clamps it to the size, so that item runs to the end.
    const size_t end = std::min(query.find('&'), query.size());
    const std::string_view item = query.substr(0, end);
    // Skips the '&' as well; on the last item end equals the size, and min keeps the prefix
    // removal within the view.
    query.remove_prefix(std::min(end + 1, query.size()));
    // An item without '=' is compared whole, so a bare "password" is dropped too.
    if (PercentDecoded(item.substr(0, item.find('='))) == "password") continue;
    // '&' goes only between kept items, so dropped ones leave no empty separators.
    if (!kept.empty()) kept += '&';
    kept += item;
  }
  return kept;
}

}  // namespace

bool IsServerUri(const std::string& location) {
  return SchemeLength(location) > 0;
}

std::string NormalizedServerUri(const std::string& uri) {
  std::string normalized = uri;
  const size_t n = SchemeLength(uri);
  // n is zero for other locations, which then come back unchanged.
  std::transform(normalized.begin(), normalized.begin() + static_cast<std::ptrdiff_t>(n),
                 normalized.begin(), [](unsigned char c) { return std::tolower(c); });
  return normalized;
}

std::string RedactedLocation(const std::string& location) {
  const size_t n = SchemeLength(location);
  if (n == 0) return location;
  const std::string_view all(location);
  // The search starts after the scheme.
  const size_t question = all.find('?', n);
  const std::string_view base =
      all.substr(n, question == std::string_view::npos ? std::string_view::npos : question - n);
  // Passing just the scheme lowercases it alone; the rest keeps its case.
  std::string text = NormalizedServerUri(location.substr(0, n)) + WithoutUserPassword(base);
  if (question != std::string_view::npos) {
    const std::string query = WithoutPasswordParameter(all.substr(question + 1));
    // A query holding only password parameters leaves no trailing '?'.
    if (!query.empty()) text += "?" + query;
  }
  return text;
}

}  // namespace refreg
