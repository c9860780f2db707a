/*
 * Turns a typed quantity into thousandths. The text is trimmed of spaces and split at the first
 * '.' or ','; each part must be all digits.
 */
#include "app/windowlogic/QuantityText.h"

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<int64_t> ParseQuantity(std::string_view text) {
  text = Trimmed(text);
  // A second separator lands in decimals and fails the digit check.
  const std::size_t separator = text.find_first_of(".,");
  const std::string_view whole = text.substr(0, separator);
  const std::string_view decimals =
      separator == std::string_view::npos ? std::string_view() : text.substr(separator + 1);
  if (whole.size() > 9 || decimals.size() > 3 || whole.size() + decimals.size() == 0)
    return std::nullopt;
  int64_t milli = 0;
  for (char c : whole) {
    if (!IsDigit(c)) return std::nullopt;
    milli = milli * 10 + (c - '0');
  }
  milli *= 1000;
  // Decimal digits weigh 100, 10 and 1: "1.5" gives 1000 + 500 = 1500, and ",25" gives 250.
  int64_t unit = 100;
  for (char c : decimals) {
    if (!IsDigit(c)) return std::nullopt;
    milli += (c - '0') * unit;
    unit /= 10;
  }
  return milli;
}
