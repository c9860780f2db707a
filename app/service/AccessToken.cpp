#include "app/service/AccessToken.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>

namespace {

using Digest = std::array<unsigned char, 32>;

Digest Sha256(std::string_view bytes) {
  Digest digest{};
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr);
  return digest;
}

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
  const Digest a = Sha256(given), b = Sha256(token);
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0 && !given.empty();
}

std::string Sha256Hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : Sha256(bytes)) {
    text += kHex[c >> 4];
    text += kHex[c & 15];
  }
  return text;
}
