#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "refund/RefundItem.h"

class TReciept;

// Quantities per article of one receipt, in thousandths; index = article number - 1.
using TArticleQuantities = std::vector<int64_t>;

// An article of the receipt as a refund chooses it: numbered 1, 2, ... in receipt order.
struct TReceiptArticle {
  int32_t Number = 0;
  int32_t ItemIndex = -1;  // the journal line
  std::string Numb, Name;
  int64_t SoldMilli = 0;
};

std::vector<TReceiptArticle> ReceiptArticles(const TReciept& reciept);
TArticleQuantities SoldQuantities(const std::vector<TReceiptArticle>& articles);

// The earlier refunds of a receipt that count against what is left of it: the closed ones, and
// the unfinished ones (they may have been printed) until they are resolved.
struct TEarlierRefunds {
  // What each refund of a part took, oldest first. A repeat of the whole receipt is not among
  // them: it comes only when nothing is left, and nothing can follow it.
  std::vector<TArticleQuantities> Refunds;
  TArticleQuantities Taken;  // what all of them took, repeats included, never above the sold
  // What each of Refunds paid back as the register has it (a closed refund), else nothing: the
  // plan then counts what it would have paid.
  std::vector<std::optional<int64_t>> PaidBackCents;

  // The same refunds of the same quantities, whatever is known yet of what they paid.
  bool operator==(const TEarlierRefunds& other) const {
    return Refunds == other.Refunds && Taken == other.Taken;
  }
};

// Counts one more refund: its quantities (each cut to what was left) and what it paid back join
// Refunds and PaidBackCents unless it is a repeat, and Taken grows, never above `sold`.
void CountRefund(TEarlierRefunds& earlier, const TArticleQuantities& sold,
                 const TArticleQuantities& quantities, bool repeat,
                 std::optional<int64_t> paidBackCents = std::nullopt);

// sold - taken for every article.
TArticleQuantities Remaining(const TArticleQuantities& sold, const TEarlierRefunds& earlier);
bool NothingIn(const TArticleQuantities& quantities);

// What a refund takes, as the register keeps it: "1:2.000;3:1.000" (article number, ':', the
// quantity with three decimals; articles with nothing taken are left out; ';' between them).
std::string ArticlesText(const TArticleQuantities& quantities);
// The quantities of such a text for a receipt of `count` articles; nothing for a text that is
// not of that form or names an article beyond `count`.
std::optional<TArticleQuantities> ParseArticlesText(std::string_view text, std::size_t count);

// What a request for items comes to against what is left.
struct TArticleChoice {
  enum class Verdict {
    Ok,
    NothingLeft,     // nothing is left of the receipt
    UnknownArticle,  // Article is no number of the receipt's articles
    AboveRemaining,  // more of Article than is left (or nothing is left of it)
  };
  Verdict Result = Verdict::Ok;
  int32_t Article = 0;
  TArticleQuantities Quantities;  // when Ok: what the refund takes
};

// No items: everything still refundable. An item without a quantity takes all that is left of
// its article; an article named twice takes the sum.
TArticleChoice ChooseArticles(const TArticleQuantities& remaining,
                              const std::vector<TRefundItem>& items);
