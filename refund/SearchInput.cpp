/*
 * Turns texts the operator types into numbers: each function parses with ParseWhole64, then
 * range-checks the 64-bit value so that it never wraps when narrowed.
 */
#include "refund/SearchInput.h"

#include <climits>

#include "refund/TextUtil.h"

int RecieptNumberOf(const std::string& text) {
  const auto value = ParseWhole64(text);
  if (!value || *value > INT_MAX || *value < INT_MIN) return -1;
  return static_cast<int>(*value);
}

int JournalPortNumber(const std::string& portName) {
  const auto value = ParseWhole64(portName.size() > 3 ? portName.substr(3) : "");
  if (!value) return 1;
  // A negative number is refused like a number that is too large, giving -1 rather than the
  // default 1.
  if (*value < 0 || *value > 255) return -1;
  return static_cast<int>(*value);
}

int32_t IntOrDefault(const std::string& text, int32_t defaultValue) {
  const auto value = ParseWhole64(text);
  if (!value || *value > INT32_MAX || *value < INT32_MIN) return defaultValue;
  return static_cast<int32_t>(*value);
}
