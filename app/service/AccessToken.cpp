#include "app/service/AccessToken.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "base/Sha256.h"

namespace {

std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::optional<std::string> ReadAccessToken(const std::string& path, std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = "the token file " + path + " cannot be read";
    return std::nullopt;
  }
  std::string line;
  std::getline(file, line);
  const std::string token = Trimmed(line);
  if (token.empty() || token.find_first_of(" \t") != std::string::npos) {
    error = "the token file " + path + " holds no token (one word on its first line)";
    return std::nullopt;
  }
  return token;
}

bool BearerMatches(std::string_view header, std::string_view token) {
  // The scheme's name is case-insensitive ("bearer" as well as "Bearer"); the token is not.
  constexpr std::string_view kScheme = "bearer ";
  const bool scheme =
      header.size() > kScheme.size() &&
      std::equal(kScheme.begin(), kScheme.end(), header.begin(),
                 [](char k, char h) { return k == std::tolower(static_cast<unsigned char>(h)); });
  const std::string_view given = scheme ? header.substr(kScheme.size()) : "";
  // Digests of equal length, compared without an early exit: neither the length nor the first
  // differing byte of the token shows in the time taken.
  return SameDigest(Sha256(given), Sha256(token)) && !given.empty();
}
