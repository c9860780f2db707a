/*
 * Shares a receipt's discounts out over successive refunds of parts of it. StartPortion records,
 * from the plan that refunds the whole receipt, each article's value, each discount keyed by
 * journal line, and the articles' value before each discount. Count then adds one planned refund's
 * sales, discounts, base values and quantities to the running given and taken totals, so it is
 * called once per refund, in order. ShareOfDiscount uses these totals to work out each refund's
 * part of a discount.
 */
#include "refund/RefundPlanPortion.h"

#include <algorithm>

#include "refund/RefundPlanMoney.h"

namespace {

bool IsDiscount(TPlanStepKind kind) {
  return kind == TPlanStepKind::DiscountLastPlu || kind == TPlanStepKind::SubtotalPercent ||
         kind == TPlanStepKind::SubtotalAmount;
}

TTwo AmountOf(const TPlanStep& step) {
  return {step.AmountCents, step.LevaAmountCents};
}

bool AddsToArticles(TPlanStepKind kind) {
  return kind == TPlanStepKind::Sale || kind == TPlanStepKind::DiscountLastPlu;
}

// The value of the refund's articles (after their own discounts) on the journal lines before
// `itemIndex`: what lay under the discount there.
TTwo ArticlesBefore(const TRefundPlan& refund, int32_t itemIndex) {
  TTwo articles;
  for (const TPlanStep& step : refund.Steps)
    if (AddsToArticles(step.Kind) && step.ItemIndex >= 0 && step.ItemIndex < itemIndex)
      articles += AmountOf(step);
  return articles;
}

// whole x upTo / base to the cent, between nothing and whole.
int64_t SharedUpTo(int64_t whole, int64_t base, int64_t upTo) {
  if (base == 0) return 0;
  const int64_t share =
      refund_money::RoundedQuotient(static_cast<__int128>(whole) * upTo, base).value_or(0);
  // The clamp keeps rounding from going beyond the discount or flipping its sign. With whole -100,
  // base 200 and upTo 50 the share is -25.
  return whole < 0 ? std::clamp<int64_t>(share, whole, 0) : std::clamp<int64_t>(share, 0, whole);
}

// The part of `whole` still to give, up to `upTo`, after `given`; never against whole's sign.
int64_t Share(int64_t whole, int64_t base, int64_t upTo, int64_t given) {
  const int64_t share = SharedUpTo(whole, base, upTo) - given;
  // A share that would go against whole's sign becomes zero. If whole is -100, the share up to
  // here is -25 and -30 was already given, the +5 becomes 0.
  return (whole < 0 && share > 0) || (whole > 0 && share < 0) ? 0 : share;
}

}  // namespace

TTwo ShareOfDiscount(const TTwo& whole, const TTwo& base, const TTwo& upTo, const TTwo& given) {
  const int64_t euro = Share(whole.Euro, base.Euro, upTo.Euro, given.Euro);
  // The leva share is worked out only when the euro share is nonzero.
  if (euro == 0) return {};
  return {euro, Share(whole.Leva, base.Leva, upTo.Leva, given.Leva)};
}

bool TPortion::Partial() const {
  for (std::size_t k = 0; k < Sold.size(); ++k)
    if (Taken[k] > 0 || Quantities[k] != Sold[k]) return true;
  return false;
}

bool TPortion::TakesLastOf(std::size_t k) const {
  // Quantities[k] > 0 keeps an article this refund does not touch from counting, even when nothing
  // of it is left.
  return Quantities[k] > 0 && Taken[k] + Quantities[k] == Sold[k];
}

bool TPortion::TakesLastOfReceipt() const {
  // An empty Sold counts as leaving nothing.
  for (std::size_t k = 0; k < Sold.size(); ++k)
    if (Taken[k] + Quantities[k] < Sold[k]) return false;
  return true;
}

TTwo TPortion::Of(const std::map<int32_t, TTwo>& amounts, int32_t itemIndex) {
  const auto found = amounts.find(itemIndex);
  return found == amounts.end() ? TTwo{} : found->second;
}

void TPortion::Count(const TRefundPlan& refund) {
  for (const TPlanStep& step : refund.Steps) {
    if (step.Kind == TPlanStepKind::Sale && step.Article >= 1)
      SalesGiven[static_cast<std::size_t>(step.Article - 1)] += AmountOf(step);
    else if (IsDiscount(step.Kind) && step.ItemIndex >= 0)  // not a cap to what was left
      DiscountsGiven[step.ItemIndex] += AmountOf(step);
  }
  // BaseGiven grows only for discounts that WholeBase recorded.
  for (const auto& [itemIndex, whole] : WholeBase)
    BaseGiven[itemIndex] += ArticlesBefore(refund, itemIndex);
  // Taken grows by this refund's quantities, so that TakesLastOf for the next portion sees only
  // what is left.
  for (std::size_t k = 0; k < Taken.size(); ++k) Taken[k] += Quantities[k];
}

TPortion StartPortion(const TRefundPlan& whole, const TArticleQuantities& sold) {
  TPortion portion;
  portion.Sold = sold;
  portion.Taken.assign(sold.size(), 0);
  portion.Quantities = sold;
  portion.WholeSales.assign(sold.size(), {});
  portion.SalesGiven.assign(sold.size(), {});
  TTwo articles;  // the articles' value so far, after their own discounts
  for (const TPlanStep& step : whole.Steps) {
    if (step.Kind == TPlanStepKind::Sale && step.Article >= 1) {
      portion.WholeSales[static_cast<std::size_t>(step.Article - 1)] = AmountOf(step);
      articles += AmountOf(step);
    } else if (IsDiscount(step.Kind)) {
      portion.WholeDiscounts[step.ItemIndex] = AmountOf(step);
      portion.WholeBase[step.ItemIndex] = articles;
      // Only a discount on the last article adds to the value under later discounts; a subtotal
      // discount does not.
      if (step.Kind == TPlanStepKind::DiscountLastPlu) articles += AmountOf(step);
    }
  }
  return portion;
}
