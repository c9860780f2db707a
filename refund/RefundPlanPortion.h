#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "refund/RefundPlan.h"

// An amount in euro cents and, on a receipt in leva, the same in leva cents.
struct TTwo {
  int64_t Euro = 0;
  int64_t Leva = 0;

  TTwo& operator+=(const TTwo& other) {
    Euro += other.Euro;
    Leva += other.Leva;
    return *this;
  }
  friend TTwo operator+(TTwo a, const TTwo& b) { return a += b; }
  friend TTwo operator-(const TTwo& a, const TTwo& b) { return {a.Euro - b.Euro, a.Leva - b.Leva}; }
};

// A refund of part of a receipt among the receipt's refunds: what the refund of all of it gives,
// what the refunds before this one took and gave, and what this one takes. Discounts are named
// by their journal line.
struct TPortion {
  TArticleQuantities Sold, Taken, Quantities;
  // Of the refund of all of the receipt: each article's value, each discount, and the value of
  // the articles (after their own discounts) before each discount.
  std::vector<TTwo> WholeSales;
  std::map<int32_t, TTwo> WholeDiscounts, WholeBase;
  // What the earlier refunds gave of the same, and the value of their articles (after their own
  // discounts) before each discount.
  std::vector<TTwo> SalesGiven;
  std::map<int32_t, TTwo> DiscountsGiven, BaseGiven;

  // Anything but all of a receipt nothing was refunded of.
  bool Partial() const;
  // Takes the last of article k (0-based): all that the earlier refunds left of it.
  bool TakesLastOf(std::size_t k) const;
  // Leaves nothing of the receipt.
  bool TakesLastOfReceipt() const;
  // Looks up a discount; nothing recorded is zero.
  static TTwo Of(const std::map<int32_t, TTwo>& amounts, int32_t itemIndex);

  // Adds a planned refund of this portion's quantities to what was taken and given.
  void Count(const TRefundPlan& refund);
};

// The portion before any refund, from the plan of all of the receipt.
TPortion StartPortion(const TRefundPlan& whole, const TArticleQuantities& sold);

// A part's share of a discount `whole` of the refund of all of the receipt, shared over the
// refunds in proportion to `base` (of the whole): the parts up to and including this one, worth
// `upTo` of it, get `whole` x `upTo` / `base` (rounded to the cent, never beyond `whole`), less
// what the earlier ones were `given`. Shares so worked out never change sign and never add up to
// more than `whole`, whichever way the parts fall, and the refund that takes the last of it
// takes the rest. A share that is no cent in euro gives nothing, in leva either: a later refund
// takes it up.
TTwo ShareOfDiscount(const TTwo& whole, const TTwo& base, const TTwo& upTo, const TTwo& given);
