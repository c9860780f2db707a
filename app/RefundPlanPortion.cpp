/*
 * Tracks which part of a receipt's articles a refund takes. StartPortion starts with the whole
 * receipt: the sold quantities, nothing taken, and from the whole plan each article's sale amount,
 * each discount's amount and the article value it applied to. Count adds a refund plan's sale and
 * discount amounts to what was given and moves Quantities into Taken. Articles are numbered from 1
 * and kept at index Article - 1.
 */
#include "app/RefundPlanPortion.h"

#include <algorithm>

namespace {

bool IsDiscount(TPlanStepKind kind) {
  return kind == TPlanStepKind::DiscountLastPlu || kind == TPlanStepKind::SubtotalPercent ||
         kind == TPlanStepKind::SubtotalAmount;
}

TTwo AmountOf(const TPlanStep& step) {
  return {step.AmountCents, step.LevaAmountCents};
}

}  // namespace

// True when anything was taken before or any quantity differs from what was sold.
bool TPortion::Partial() const {
  for (std::size_t k = 0; k < Sold.size(); ++k)
    if (Taken[k] > 0 || Quantities[k] != Sold[k]) return true;
  return false;
}

bool TPortion::TakesLastOf(std::size_t k) const {
  // Sold 5, Taken 3 and Quantities 2 give true: this portion takes the rest of an article already
  // partly refunded.
  return Taken[k] > 0 && Quantities[k] > 0 && Taken[k] + Quantities[k] == Sold[k];
}

// True when every article is used up after this portion; an empty Sold gives true.
bool TPortion::TakesLastOfReceipt() const {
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
    else if (IsDiscount(step.Kind))
      DiscountsGiven[step.ItemIndex] += AmountOf(step);
  }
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
      // The base is the article value before this discount; only last-sale discounts lower it for
      // later discounts, subtotal discounts do not.
      portion.WholeBase[step.ItemIndex] = articles;
      if (step.Kind == TPlanStepKind::DiscountLastPlu) articles += AmountOf(step);
    }
  }
  return portion;
}
