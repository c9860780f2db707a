#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TReciept;
struct TRefundPlan;
namespace refreg {
struct RefundAttempt;
}

// One line of the preview as the operator reads it (cp1251): an article or a discount.
struct TPreviewLine {
  std::string Text;    // the article's name, or which discount
  std::string Detail;  // quantity x price of an article, the percentage of a discount
  std::string Amount;  // in euro, an article with its tax group's letter
  std::string Leva;    // on a receipt in leva: the same figure in leva, as the receipt had it
  bool operator==(const TPreviewLine&) const = default;
};

// An article of the receipt as the operator chooses what to refund: its number (1, 2, ... in
// receipt order, voided lines left out), what was sold, what earlier refunds left of it and what
// this refund takes, in thousandths. Nothing left: it cannot be chosen; nothing taken: unticked.
struct TPreviewArticle {
  int32_t Number = 0;
  std::string Text;  // the article's code and name
  int64_t SoldMilli = 0;
  int64_t LeftMilli = 0;
  int64_t ChosenMilli = 0;
  bool operator==(const TPreviewArticle&) const = default;
};

// What a refund of the receipt found by the last search will print and pay back, and whether it
// may be started: computed after each search and shown beside the receipt as it stands. Every
// text is complete and cp1251; an empty one is not shown. An empty Title means no receipt.
struct TRefundPreview {
  std::string Title;                      // which receipt the refund (or credit note) quotes
  std::vector<TPreviewArticle> Articles;  // the receipt's articles, for choosing what to refund
  std::vector<TPreviewLine> Lines;        // what the refund receipt prints
  std::string Total;                      // the refund receipt's total
  std::string PayBack;  // the amount paid back in cash, in each currency it is paid, shown large
  // A receipt in leva: its leva total and the rate, and why the refund's total is not that total
  // converted when it is not.
  std::string Leva;
  std::string Payments;  // each payment not in cash, paid back in cash
  std::string Earlier;   // every closed refund of the receipt and their total
  std::string Customer;  // an invoice: the customer of the credit note
  std::string Refusal;   // why the receipt cannot be refunded
  std::string Notice;    // what the operator should know first (refunded already, ...)
  bool RefundAllowed = false;
  // Nothing is left and the receipt was refunded: only a deliberate repeat could refund it.
  bool RepeatAllowed = false;
  bool operator==(const TRefundPreview&) const = default;
};

// The preview of a receipt found by a search. `plan` is its refund plan (null when the receipt
// is refused before any plan: annulled, a refund itself, no items); `closed` the register's
// closed refunds of it, oldest first; `registerRead` false when the register could not be asked,
// which the preview says without refusing the refund. With nothing of the receipt left the
// preview says so, pays back nothing and refuses the refund: a repeat is a command of its own.
// `unfinished`: an unfinished refund of it counts too, which the refund resolves first (it may
// end cancelled), so the refund stays allowed.
TRefundPreview MakeRefundPreview(const TReciept& reciept, const TRefundPlan* plan,
                                 const std::vector<refreg::RefundAttempt>& closed,
                                 bool registerRead, bool unfinished = false);

// Why the receipt is refused before its refund is planned; "" when it is not.
std::string RefusalBeforePlan(const TReciept& reciept);

// A preview with no receipt that only tells the operator something.
TRefundPreview NoticePreview(const std::string& notice);

// Why nothing can be refunded when the operator has ticked no article.
std::string NothingChosenText();
