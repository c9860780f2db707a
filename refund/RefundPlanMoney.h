#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Money as the printer receives and computes it. A request carries amounts as "0.00",
// quantities as "0.000" and rates as "0.######"; the printer computes from exactly those
// figures, so the plan reads its numbers back from the same texts.
namespace refund_money {

// Amounts, quantities and rates the plan deals in stay below this many of their units (a hundred
// billion euro in cents): far above any real receipt, and far from where sums could overflow.
inline constexpr int64_t kMaxUnits = 10000000000000;

// The value as the request writes it, in hundredths, thousandths or millionths; nothing when it
// is no finite number or not below kMaxUnits of them.
std::optional<int64_t> CentsOf(double amount);
std::optional<int64_t> MilliOf(double quantity);
std::optional<int64_t> MicroOf(double rate);  // as the rate of a payment in currency

// numerator / denominator rounded half away from zero, when it lies below kMaxUnits;
// denominator > 0.
std::optional<int64_t> RoundedQuotient(__int128 numerator, int64_t denominator);

// An article's value: price times quantity, to the cent.
std::optional<int64_t> ArticleValue(int64_t priceCents, int64_t quantityMilli);
// A percentage (hundredths of a percent) of an amount, to the cent.
std::optional<int64_t> PercentOf(int64_t amountCents, int64_t percentHundredths);
// An amount in another currency at a rate, in the printer's own, to the cent.
std::optional<int64_t> AtRate(int64_t amountCents, int64_t rateMicro);

// "4.54", "-0.38".
std::string MoneyText(int64_t cents);

}  // namespace refund_money
