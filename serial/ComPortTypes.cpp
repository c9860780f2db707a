/*
 * Converts between TBaudRate ordinals, their texts and their bit rates through two tables indexed
 * by ordinal.
 */
#include "serial/ComPortTypes.h"

#include <cctype>

namespace {

// Index 0 is brCustom, so both tables must follow the enumeration's order entry for entry.
const char* const kBaudTexts[] = {"Custom", "110",    "300",    "600",   "1200",  "2400",
                                  "4800",   "9600",   "14400",  "19200", "38400", "56000",
                                  "57600",  "115200", "128000", "256000"};
const int32_t kBaudRates[] = {0,     110,   300,   600,   1200,  2400,   4800,   9600,
                              14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Matches case-insensitively: "custom" gives brCustom, and unknown text such as "fast" gives
// br9600.
TBaudRate TextToBaudRate(const std::string& text) {
  const std::string upper = Upper(text);
  for (int i = 0; i <= br256000; ++i) {
    if (upper == Upper(kBaudTexts[i])) return static_cast<TBaudRate>(i);
  }
  return br9600;
}

std::string BaudRateToText(TBaudRate rate) {
  // An ordinal past br256000 falls back to br9600's entry, giving "9600" here and 9600 below.
  return rate <= br256000 ? kBaudTexts[rate] : kBaudTexts[br9600];
}

int32_t BaudRateBitsPerSecond(TBaudRate rate) {
  return rate <= br256000 ? kBaudRates[rate] : kBaudRates[br9600];
}
