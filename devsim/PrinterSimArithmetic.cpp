/*
 * Does the simulated printer's receipt arithmetic in hundredths. Sell, DiscountLast, Subtotal and
 * Pay parse a command's data, compute its amount, and add it to the running total, the group
 * totals or the paid sum; a refusal comes back as an Outcome with its verdict. Fixed turns decimal
 * text into integer units, and RoundDiv does every division under the chosen Rounding, through
 * 128-bit products. Preset replaces the state with that of a receipt opened by a test.
 */
#include "devsim/PrinterSimArithmetic.h"

#include <optional>
#include <string_view>
#include <vector>

namespace devsim {
namespace {

using Verdict = ReceiptArithmetic::Verdict;
using Outcome = ReceiptArithmetic::Outcome;

// No printer takes more: it keeps a total far below this, and every product of two fields stays
// within 128 bits.
constexpr int kMaxWholeDigits = 12;
// Results must stay strictly within plus or minus 10^15 hundredths, while a price parsed by Fixed
// stays below 10^14.
constexpr int64_t kMaxAmount = 1000000000000000;  // hundredths

// `text` in units of 10^-decimals: an optional sign, digits, optionally "." and at most
// `decimals` further digits.
std::optional<int64_t> Fixed(std::string_view text, int decimals) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t units = 0;
  int whole = 0;
  int fraction = 0;
  bool point = false;
  bool digit = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    // Digits beyond the allowed count are refused rather than rounded: "1.005" with 2 decimals
    // fails, and so does a second point.
    if (point ? ++fraction > decimals : ++whole > kMaxWholeDigits) return std::nullopt;
    digit = true;
    units = units * 10 + (c - '0');
  }
  // A sign alone, a point alone, or empty text is refused.
  if (!digit) return std::nullopt;
  // Pads to the full scale: "12.5" with 2 decimals gives 1250, and "3" with 3 gives 3000.
  for (; fraction < decimals; ++fraction) units *= 10;
  return negative ? -units : units;
}

std::optional<int64_t> Amount(__int128 value) {
  if (value <= -kMaxAmount || value >= kMaxAmount) return std::nullopt;
  return static_cast<int64_t>(value);
}

Outcome Refusal(Verdict verdict) {
  Outcome out;
  out.verdict = verdict;
  return out;
}

Outcome Syntax() {
  return Refusal(Verdict::kSyntaxError);
}

// The part after the texts: everything behind the first TAB.
std::optional<std::string> AfterTexts(const std::string& data) {
  const size_t tab = data.find('\t');
  if (tab == std::string::npos || tab + 1 >= data.size()) return std::nullopt;
  return data.substr(tab + 1);
}

}  // namespace

__int128 ReceiptArithmetic::RoundDiv(__int128 n, int64_t d) const {
  __int128 q = n / d;
  const __int128 r = n % d;
  const __int128 twice = 2 * (r < 0 ? -r : r);
  const bool half = twice == d;
  const bool odd = q % 2 != 0;
  // Division truncates toward zero, so q moves away from zero when the remainder is over half of
  // d. At exactly half it moves under HalfAwayFromZero, or under any other mode when q is odd,
  // which is rounding half to even. With d 10000, 25000 gives 3 away from zero or 2 to even, and
  // -15000 gives -2 either way. Every caller passes a positive d.
  if (twice > d || (half && (rounding_ == Rounding::HalfAwayFromZero || odd))) q += n < 0 ? -1 : 1;
  return q;
}

// A percentage (in hundredths of a percent) of an amount, rounded to the hundredth.
int64_t ReceiptArithmetic::PercentOf(int64_t amount, int64_t percent) const {
  // For example, 19.99 at 10.00 percent is 1999 * 1000 / 10000 = 199.9, which rounds to 200.
  return static_cast<int64_t>(RoundDiv(static_cast<__int128>(amount) * percent, 10000));
}

std::vector<std::string> SplitFields(const std::string& text, char sep) {
  // Starts with one empty field, so empty text yields one field and a trailing separator yields an
  // empty last field.
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == sep) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

Outcome ReceiptArithmetic::Sell(const std::string& data) {
  const auto rest = AfterTexts(data);
  const auto letter = rest ? static_cast<unsigned char>((*rest)[0]) : 0;
  // Without a tab, or with nothing after it, the letter is 0 and the data is a syntax error;
  // letters 0xC0..0xC7 choose groups 0..7.
  if (letter < 0xC0 || letter > 0xC7) return Syntax();
  Outcome out;
  out.group = letter - 0xC0;
  // price [* quantity] [, percent]
  std::string_view figures = std::string_view(*rest).substr(1);
  std::string_view percentText;
  if (const size_t comma = figures.find(','); comma != std::string_view::npos) {
    percentText = figures.substr(comma + 1);
    figures = figures.substr(0, comma);
  }
  const size_t star = figures.find('*');
  const std::string_view quantityText =
      star == std::string_view::npos ? std::string_view("1") : figures.substr(star + 1);
  out.quantity = std::string(quantityText);
  // Without '*' the quantity is "1", and substr(0, npos) keeps the whole text as the price.
  out.price = std::string(figures.substr(0, star));
  const auto price = Fixed(out.price, 2);
  const auto quantity = Fixed(out.quantity, 3);
  const auto percent = percentText.empty() ? std::optional<int64_t>(0) : Fixed(percentText, 2);
  if (!price || !quantity || !percent || *quantity <= 0) return Syntax();
  // Hundredths times thousandths, divided by 1000: 1.99 * 1.5 is 199 * 1500 / 1000 = 298.5, which
  // gives 299 away from zero or 298 to even.
  auto value = Amount(RoundDiv(static_cast<__int128>(*price) * *quantity, 1000));
  if (!value) return Syntax();
  // A negative percent gives a discount: 299 at -10.00 adds -29.9, which rounds to -30, for 269.
  out.amount = *value + PercentOf(*value, *percent);
  ++items_;
  total_ += out.amount;
  byGroup_[static_cast<size_t>(out.group)] += out.amount;
  lastItem_ = out.amount;
  lastGroup_ = out.group;
  return out;
}

Outcome ReceiptArithmetic::DiscountLast(const std::string& data) {
  const auto f = SplitFields(data, ',');
  // f[0] always exists because SplitFields returns at least one field. "P" takes a percent of the
  // last item and "A" adds an absolute amount.
  const bool percent = f[0] == "P";
  const auto value = f.size() == 2 ? Fixed(f[1], 2) : std::nullopt;
  if (!value || (!percent && f[0] != "A")) return Syntax();
  // Discounts do not change lastItem_, so a second percent discount applies to the same
  // undiscounted item again.
  if (lastGroup_ < 0) return Refusal(Verdict::kNotAllowed);
  Outcome out;
  out.amount = percent ? PercentOf(lastItem_, *value) : *value;
  total_ += out.amount;
  byGroup_[static_cast<size_t>(lastGroup_)] += out.amount;
  return out;
}

Outcome ReceiptArithmetic::Subtotal(const std::string& data) {
  if (data.size() < 2) return Syntax();
  Outcome out;
  // Two bytes alone make a plain subtotal with amount 0. A third byte ';' adds an absolute amount,
  // and ',' a percent of the current total, both to group 0.
  if (data.size() == 2) return out;
  const auto value = Fixed(std::string_view(data).substr(3), 2);
  if (!value || (data[2] != ',' && data[2] != ';')) return Syntax();
  out.amount = data[2] == ';' ? *value : PercentOf(total_, *value);
  total_ += out.amount;
  byGroup_[0] += out.amount;
  return out;
}

Outcome ReceiptArithmetic::Pay(const std::string& data) {
  const auto rest = AfterTexts(data);
  if (!rest || std::string("CDIJKLMNPQR").find((*rest)[0]) == std::string::npos) return Syntax();
  const auto f = SplitFields(rest->substr(1), ',');
  const auto amount = Fixed(f[0], 2);
  // A payment takes one of three forms: the amount alone, the amount with "L", or the amount, a
  // rate in millionths above zero and a non-empty currency field.
  const auto rate = f.size() == 3 ? Fixed(f[1], 6) : std::nullopt;
  const bool currencyOk = f.size() == 1 || (f.size() == 2 && f[1] == "L") ||
                          (f.size() == 3 && rate && *rate > 0 && !f[2].empty());
  if (!amount || !currencyOk) return Syntax();
  // A zero payment is accepted and counted; only a negative one is refused.
  if (*amount < 0) return Refusal(Verdict::kRefused);
  Outcome out;
  // A payment in another currency counts with its value in the printer's own; the printer's
  // stored rate ("L") is one here.
  out.amount = f.size() == 3
                   ? static_cast<int64_t>(RoundDiv(static_cast<__int128>(*amount) * *rate, 1000000))
                   : *amount;
  paid_ += out.amount;
  ++payments_;
  return out;
}

void ReceiptArithmetic::Preset(int64_t total, int64_t paid, int items) {
  *this = ReceiptArithmetic(rounding_);
  total_ = total;
  byGroup_[0] = total;
  paid_ = paid;
  // A nonzero paid sum counts as one payment already made.
  payments_ = paid != 0 ? 1 : 0;
  items_ = items;
  if (items > 0) {
    lastItem_ = total;
    lastGroup_ = 0;
  }
}

}  // namespace devsim
