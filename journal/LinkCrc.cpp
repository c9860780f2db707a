/*
 * Checksum and hexadecimal helpers for the link's frames: LinkCrc checksums header and data,
 * HexDigits writes numbers as fixed-width upper-case fields, and ParseHex reads received fields
 * back.
 */
#include "journal/LinkCrc.h"

namespace journal {

uint16_t LinkCrc(std::string_view bytes) {
  uint16_t crc = 0;
  for (unsigned char byte : bytes) {
    // Each byte enters the register's top; eight shifts then push it out, XORing the polynomial
    // whenever a 1 leaves bit 15.
    crc = static_cast<uint16_t>(crc ^ (byte << 8));
    for (int bit = 0; bit < 8; ++bit) {
      bool top = crc & 0x8000;
      crc = static_cast<uint16_t>(crc << 1);
      if (top) crc ^= 0x8005;
    }
  }
  return crc;
}

std::string HexDigits(unsigned value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text(static_cast<size_t>(digits), '0');
  // Fills from the right, so a wider value keeps only its low digits: 0x1ABC with 2 digits gives
  // "BC".
  for (int i = digits - 1; i >= 0; --i, value >>= 4)
    text[static_cast<size_t>(i)] = kDigits[value & 15];
  return text;
}

long ParseHex(std::string_view text) {
  // An empty field fails like a bad character, so -1 never hides behind a real 0.
  if (text.empty()) return -1;
  long value = 0;
  for (char c : text) {
    int digit = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                         : -1;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace journal
