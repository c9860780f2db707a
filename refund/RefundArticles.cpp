/*
 * Turns a receipt's PLU lines into numbered articles, keeps a running count of what earlier
 * refunds took of each, and converts a refund's quantities to and from the register's text form.
 * All quantities are thousandths in vectors indexed by article number minus one. CountRefund
 * builds up TEarlierRefunds, Remaining subtracts its Taken from the sold quantities, and
 * ChooseArticles checks an operator's request against that remainder. ParseArticlesText reads the
 * "number:quantity;..." form that ArticlesText writes, rejecting anything else.
 */
#include "refund/RefundArticles.h"

#include <algorithm>
#include <charconv>

#include "receipt/RecieptUnit.h"
#include "refund/RefundPlanMoney.h"
#include "refund/TextUtil.h"

// Only items that cast to TPluObject become articles, so the numbering skips every other line. A
// quantity MilliOf cannot convert counts as 0 sold.
std::vector<TReceiptArticle> ReceiptArticles(const TReciept& reciept) {
  std::vector<TReceiptArticle> articles;
  for (const auto& item : reciept.Items) {
    const auto* plu = dynamic_cast<const TPluObject*>(item.get());
    if (plu == nullptr) continue;
    articles.push_back({static_cast<int32_t>(articles.size() + 1), plu->Index, plu->Numb, plu->Name,
                        refund_money::MilliOf(plu->Quant).value_or(0)});
  }
  return articles;
}

TArticleQuantities SoldQuantities(const std::vector<TReceiptArticle>& articles) {
  TArticleQuantities sold;
  for (const TReceiptArticle& a : articles) sold.push_back(a.SoldMilli);
  return sold;
}

void CountRefund(TEarlierRefunds& earlier, const TArticleQuantities& sold,
                 const TArticleQuantities& quantities, bool repeat,
                 std::optional<int64_t> paidBackCents) {
  // Taken is padded with zeros to the sold count, so a fresh record can be indexed; quantities
  // past the sold count are ignored.
  earlier.Taken.resize(sold.size(), 0);
  TArticleQuantities taken(sold.size(), 0);
  // Each request is cut to what is still left, never below 0: sold 3000, taken 2000, asked 1500
  // gives 1000.
  for (std::size_t k = 0; k < sold.size() && k < quantities.size(); ++k)
    taken[k] =
        std::clamp<int64_t>(quantities[k], 0, std::max<int64_t>(sold[k] - earlier.Taken[k], 0));
  if (!repeat) {
    earlier.Refunds.push_back(taken);
    // PaidBackCents is resized to match Refunds before the new entry, so the two stay parallel
    // index for index.
    earlier.PaidBackCents.resize(earlier.Refunds.size() - 1);
    earlier.PaidBackCents.push_back(paidBackCents);
  }
  // A repeat lifts every article to at least its sold quantity, leaving nothing; a part adds its
  // cut quantities, which cannot pass sold.
  for (std::size_t k = 0; k < sold.size(); ++k)
    earlier.Taken[k] = repeat ? std::max(sold[k], earlier.Taken[k]) : earlier.Taken[k] + taken[k];
}

TArticleQuantities Remaining(const TArticleQuantities& sold, const TEarlierRefunds& earlier) {
  TArticleQuantities left(sold);
  // Articles beyond Taken keep their sold quantity, and no result goes below 0.
  for (std::size_t k = 0; k < left.size() && k < earlier.Taken.size(); ++k)
    left[k] = std::max<int64_t>(left[k] - earlier.Taken[k], 0);
  return left;
}

bool NothingIn(const TArticleQuantities& quantities) {
  // An empty vector counts as nothing in it.
  return std::all_of(quantities.begin(), quantities.end(), [](int64_t q) { return q <= 0; });
}

std::string ArticlesText(const TArticleQuantities& quantities) {
  std::string text;
  for (std::size_t k = 0; k < quantities.size(); ++k) {
    // Numbers come from positions, so skipped articles leave gaps: {2000, 0, 1000} names articles
    // 1 and 3 only.
    if (quantities[k] <= 0) continue;
    if (!text.empty()) text += ';';
    text += std::to_string(k + 1) + ":" + MilliText(quantities[k]);
  }
  return text;
}

namespace {

// Digits only, as a number below `limit`.
std::optional<int64_t> Digits(std::string_view text, int64_t limit) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars would take a leading '-', so it is refused here; the whole text must be digits, and
  // the value must stay below `limit`.
  if (text.empty() || text[0] == '-' || ec != std::errc() || end != text.data() + text.size() ||
      value >= limit)
    return std::nullopt;
  return value;
}

// "2.000": whole digits, '.', exactly three decimals.
std::optional<int64_t> Milli(std::string_view text) {
  const std::size_t point = text.find('.');
  // Exactly three characters must follow the point, so "2", "2.5" and "2.0000" fail; "2.000" gives
  // 2 * 1000 + 0 = 2000.
  if (point == std::string_view::npos || text.size() - point != 4) return std::nullopt;
  const auto whole = Digits(text.substr(0, point), refund_money::kMaxUnits / 1000);
  const auto fraction = Digits(text.substr(point + 1), 1000);
  if (!whole || !fraction) return std::nullopt;
  return *whole * 1000 + *fraction;
}

}  // namespace

std::optional<TArticleQuantities> ParseArticlesText(std::string_view text, std::size_t count) {
  TArticleQuantities quantities(count, 0);
  // Entries are split on ';'. Empty text gives all zeros, and a trailing ';' leaves an empty last
  // entry without ':', which fails.
  for (bool more = !text.empty(); more;) {
    const std::size_t end = std::min(text.find(';'), text.size());
    const std::string_view entry = text.substr(0, end);
    more = end < text.size();
    text.remove_prefix(more ? end + 1 : end);
    const std::size_t colon = entry.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // The limit count + 1 lets numbers up to count through; 0 is refused just below.
    const auto number = Digits(entry.substr(0, colon), static_cast<int64_t>(count) + 1);
    const auto quantity = Milli(entry.substr(colon + 1));
    // A zero quantity fails, and so does an article named twice, since its slot is no longer 0.
    if (!number || *number < 1 || !quantity || *quantity <= 0 ||
        quantities[static_cast<std::size_t>(*number - 1)] != 0)
      return std::nullopt;
    quantities[static_cast<std::size_t>(*number - 1)] = *quantity;
  }
  return quantities;
}

TArticleChoice ChooseArticles(const TArticleQuantities& remaining,
                              const std::vector<TRefundItem>& items) {
  using Verdict = TArticleChoice::Verdict;
  TArticleChoice choice;
  // Nothing left is reported even when items were named.
  if (NothingIn(remaining)) {
    choice.Result = Verdict::NothingLeft;
    return choice;
  }
  if (items.empty()) {
    choice.Quantities = remaining;
    return choice;
  }
  TArticleQuantities chosen(remaining.size(), 0);
  for (const TRefundItem& item : items) {
    // Article is set before the checks, so a failed verdict names the offending item.
    choice.Article = item.Article;
    if (item.Article < 1 || static_cast<std::size_t>(item.Article) > remaining.size()) {
      choice.Result = Verdict::UnknownArticle;
      return choice;
    }
    const auto k = static_cast<std::size_t>(item.Article - 1);
    // Earlier items of the same article reduce what is left. With remaining 3000, items {1, 2000}
    // then {1, 0} take 2000 + 1000, while {1, 2000} twice gives AboveRemaining.
    const int64_t left = remaining[k] - chosen[k];
    const int64_t quantity = item.QuantityMilli == 0 ? left : item.QuantityMilli;
    if (quantity <= 0 || quantity > left) {
      choice.Result = Verdict::AboveRemaining;
      return choice;
    }
    chosen[k] += quantity;
  }
  // On success Article goes back to 0, so it names no article.
  choice.Article = 0;
  choice.Quantities = std::move(chosen);
  return choice;
}
