#include "platform/DecimalText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace platform {
namespace {

constexpr int kMaxDecimals = 30;

// Adds one unit in the last place of a digit string; true when it carried out of the front.
bool Increment(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return false;
    }
    *it = '0';
  }
  return true;
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  decimals = std::clamp(decimals, 0, kMaxDecimals);

  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string_view text = ec == std::errc() ? std::string_view(buf, end - buf) : "0";
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  std::string whole(text.substr(0, point));
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);

  // Kept digits: the whole part followed by `decimals` fraction digits, padded with zeros.
  std::string digits = whole + std::string(fraction.substr(0, decimals));
  digits.append(decimals - std::min<std::size_t>(decimals, fraction.size()), '0');
  if (fraction.size() > static_cast<std::size_t>(decimals) && fraction[decimals] >= '5') {
    if (Increment(digits)) digits.insert(digits.begin(), '1');
  }

  const std::size_t wholeLength = digits.size() - decimals;
  std::string result;
  if (negative && digits.find_first_not_of('0') != std::string::npos) result = "-";
  result.append(digits, 0, wholeLength);
  if (decimals > 0) result.append(".").append(digits, wholeLength, decimals);
  return result;
}

}  // namespace platform
