#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

// How a printer rounds a value that falls exactly on half a hundredth. Printers differ: most round
// half away from zero, some half to even (0.005 -> 0.00, 0.015 -> 0.02), and a refund planned for
// one must come out right on the other.
enum class Rounding { HalfAwayFromZero, HalfEven };

// What a fiscal printer computes for one receipt, from the data of the requests that change its
// sums: sales, discounts, subtotal adjustments and payments. Kept apart from the line so that a
// test can run the printer's arithmetic in-process, request by request.
//
// Exact throughout: prices and amounts are read as hundredths, quantities as thousandths,
// percentages as hundredths of a percent and exchange rates to six decimals, each to no more
// decimals than the printer takes; every value the printer derives (an article's value, a
// percentage of it, a payment in another currency) is rounded to the hundredth as the printer
// rounds (half away from zero unless told otherwise).
class ReceiptArithmetic {
 public:
  explicit ReceiptArithmetic(Rounding rounding = Rounding::HalfAwayFromZero)
      : rounding_(rounding) {}

  enum class Verdict {
    kDone,
    kSyntaxError,  // the request data is malformed
    kNotAllowed,   // well formed, but not now (a discount before any article)
    kRefused,      // a payment the printer answers with "E"
  };
  struct Outcome {
    Verdict verdict = Verdict::kDone;
    int64_t amount = 0;    // hundredths added to the total, or to the sum paid
    int group = -1;        // a sale's tax group, 0..7
    std::string quantity;  // a sale's quantity and price as the request gave them
    std::string price;
  };

  // Sale (texts, TAB, tax letter, price, optional "*" quantity, optional "," percent).
  Outcome Sell(const std::string& data);
  // Discount on the last article: "P," percentage or "A," amount.
  Outcome DiscountLast(const std::string& data);
  // Subtotal with two flags and an optional adjustment: "," percentage or ";" amount.
  Outcome Subtotal(const std::string& data);
  // Payment (texts, TAB, letter, signed amount, optional "," rate "," currency or ",L").
  Outcome Pay(const std::string& data);

  // A receipt found open with these sums (a start-up state of the simulated printer).
  void Preset(int64_t total, int64_t paid, int items);

  int64_t Total() const { return total_; }
  int64_t Paid() const { return paid_; }
  // What is still to pay; negative when more was paid (the change).
  int64_t Due() const { return total_ - paid_; }
  bool HasPayment() const { return payments_ > 0; }
  int Items() const { return items_; }
  const std::array<int64_t, 8>& ByGroup() const { return byGroup_; }
  Rounding RoundingMode() const { return rounding_; }

 private:
  // n / d to the unit, as this printer rounds; d > 0.
  __int128 RoundDiv(__int128 n, int64_t d) const;
  int64_t PercentOf(int64_t amount, int64_t percent) const;

  Rounding rounding_;
  int64_t total_ = 0;
  int64_t paid_ = 0;
  int payments_ = 0;
  int items_ = 0;
  std::array<int64_t, 8> byGroup_{};
  int64_t lastItem_ = 0;
  int lastGroup_ = -1;
};

// The fields of a request's text between the separator bytes (one empty field for "").
std::vector<std::string> SplitFields(const std::string& text, char sep);

}  // namespace devsim
