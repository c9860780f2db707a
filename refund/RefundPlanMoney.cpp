/*
 * Turns a request's doubles into exact integer units and does cent-rounded integer arithmetic on
 * them. Each double goes through the printer's own number formatting and the resulting text is
 * parsed back. Products are taken in 128 bits before division. Each result is an optional that is
 * empty when the input is not finite, the text does not parse, or the value reaches kMaxUnits.
 * MoneyText turns cents back into text.
 */
#include "refund/RefundPlanMoney.h"

#include <cmath>
#include <string_view>

#include "printer/NumberFormat.h"

namespace refund_money {
namespace {

// A fixed-point text ("-12.345") as units of its last decimal place, when it has `decimals`
// decimals at most and fits below `limit`.
std::optional<int64_t> Units(std::string_view text, int decimals, int64_t limit) {
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  // The value is held in 128 bits and checked against the limit after every digit, so even a long
  // text cannot overflow it.
  __int128 units = 0;
  int fraction = -1;
  for (char c : text) {
    if (c == '.' && fraction < 0) {
      fraction = 0;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    // A digit beyond `decimals` after the point rejects the text instead of rounding it: "1.2345"
    // with 3 decimals gives nothing.
    if (fraction >= 0 && ++fraction > decimals) return std::nullopt;
    units = units * 10 + (c - '0');
    if (units >= limit) return std::nullopt;
  }
  // Missing decimals are filled in. "-12.3" with 2 decimals reads as 123, becomes 1230 and is
  // returned as -1230.
  for (int f = fraction < 0 ? 0 : fraction; f < decimals; ++f) units *= 10;
  if (units >= limit) return std::nullopt;
  return static_cast<int64_t>(negative ? -units : units);
}

std::optional<int64_t> Formatted(double value, int decimals, int64_t limit) {
  if (!std::isfinite(value)) return std::nullopt;
  // Far beyond the limit: no need to write out hundreds of digits.
  if (std::fabs(value) >= 1e14) return std::nullopt;
  return Units(printer::FormatFixed(value, decimals), decimals, limit);
}

}  // namespace

std::optional<int64_t> CentsOf(double amount) {
  return Formatted(amount, 2, kMaxUnits);
}

std::optional<int64_t> MilliOf(double quantity) {
  return Formatted(quantity, 3, kMaxUnits);
}

std::optional<int64_t> MicroOf(double rate) {
  if (!std::isfinite(rate) || std::fabs(rate) >= 1e9) return std::nullopt;
  return Units(printer::FormatRate(rate), 6, kMaxUnits);
}

std::optional<int64_t> RoundedQuotient(__int128 numerator, int64_t denominator) {
  __int128 quotient = numerator / denominator;
  const __int128 rest = numerator % denominator;
  // Rounds half away from zero by comparing twice the remainder's size with the denominator. 1235
  // / 10 is 123 with 5 left; 10 >= 10, so the result is 124. -1235 gives -124.
  if (2 * (rest < 0 ? -rest : rest) >= denominator) quotient += numerator < 0 ? -1 : 1;
  if (quotient <= -kMaxUnits || quotient >= kMaxUnits) return std::nullopt;
  return static_cast<int64_t>(quotient);
}

std::optional<int64_t> ArticleValue(int64_t priceCents, int64_t quantityMilli) {
  return RoundedQuotient(static_cast<__int128>(priceCents) * quantityMilli, 1000);
}

std::optional<int64_t> PercentOf(int64_t amountCents, int64_t percentHundredths) {
  return RoundedQuotient(static_cast<__int128>(amountCents) * percentHundredths, 10000);
}

std::optional<int64_t> AtRate(int64_t amountCents, int64_t rateMicro) {
  return RoundedQuotient(static_cast<__int128>(amountCents) * rateMicro, 1000000);
}

std::string MoneyText(int64_t cents) {
  // Negating in unsigned arithmetic keeps the most negative int64_t representable.
  const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : cents;
  std::string fraction = std::to_string(magnitude % 100);
  // Pads a single digit so that 105 cents reads "1.05".
  if (fraction.size() < 2) fraction.insert(0, "0");
  return (cents < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + fraction;
}

}  // namespace refund_money
