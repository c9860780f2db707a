/*
 * Small text helpers: trimming, ASCII lower-casing, strict 64-bit decimal parsing, and quantities
 * in thousandths shown with three decimals.
 */
#include "refund/TextUtil.h"

#include <cerrno>
#include <cstdlib>

std::string TrimText(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::optional<int64_t> ParseWhole64(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  size_t digits = i;
  if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
  // Empty text, blanks only, or a lone sign have no digit and give nothing.
  if (digits >= text.size()) return std::nullopt;
  for (size_t k = digits; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return std::nullopt;
  // strtoll reports overflow only through errno, so errno is cleared first. The digit scan above
  // has already refused any text after the digits.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str() + i, &end, 10);
  if (errno == ERANGE || end != text.c_str() + text.size()) return std::nullopt;
  return static_cast<int64_t>(value);
}

std::string IntToStr(int64_t value) {
  return std::to_string(value);
}

std::string MilliText(int64_t milli) {
  // Negating in unsigned arithmetic keeps the lowest int64 value representable as a magnitude.
  const uint64_t magnitude = milli < 0 ? 0 - static_cast<uint64_t>(milli) : milli;
  std::string fraction = std::to_string(magnitude % 1000);
  // Pads the remainder to three digits: 5 gives fraction "005" and "0.005", while -1500 gives
  // magnitude 1500, fraction "500" and "-1.500".
  fraction.insert(0, 3 - fraction.size(), '0');
  return (milli < 0 ? "-" : "") + std::to_string(magnitude / 1000) + "." + fraction;
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

std::string Quoted(int64_t value) {
  return Quoted(std::to_string(value));
}
