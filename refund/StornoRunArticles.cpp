// TStornoRun: what the refund takes of the receipt — the articles asked for against what the
// register's earlier refunds of the receipt left of it, so that no article is refunded beyond
// what was sold.
#include "base/CustomMessages.h"
#include "base/FileLogger.h"
#include "base/StrResUnit.h"
#include "receipt/RecieptUnit.h"
#include "refund/ReceiptRefunds.h"
#include "refund/RefundLedger.h"
#include "refund/RefundPayout.h"
#include "refund/StornoRun.h"
#include "refund/TextUtil.h"
#include "register/RefundRegister.h"

namespace {

using Verdict = TArticleChoice::Verdict;

std::string AlreadyRefundedText(const std::optional<refreg::RefundAttempt>& closed) {
  if (!closed) return msgAlreadyRefunded;
  return msgAlreadyRefunded + "\r" + msgRefundDate + ": " + closed->EndedAt + "\r" +
         msgRefundReceiptNo + ": " + std::to_string(RefundReceiptNo(*closed));
}

TArticleQuantities LeftOf(const TReciept& reciept, const TReceiptRefunds& refunds) {
  return Remaining(SoldQuantities(ReceiptArticles(reciept)), refunds.Earlier);
}

}  // namespace

void TStornoRun::ChooseArticles(bool final) {
  refreg::RefundRegister& store = context_.Store();
  refunds_ = ReadReceiptRefunds(store, *reciept_);
  choiceWaits_ = false;
  if (NothingIn(SoldQuantities(ReceiptArticles(*reciept_)))) return ChooseWithoutArticles();
  const TArticleQuantities left = LeftOf(*reciept_, refunds_);
  const TArticleChoice choice = ::ChooseArticles(left, context_.Items);
  LogMessage("Articles left to refund: " + ArticlesText(left));
  if (choice.Result == Verdict::Ok) {
    plan_ = PlanRefund(*reciept_, refunds_.Earlier, choice.Quantities);
    LogMessage("Articles to refund: " + ArticlesText(choice.Quantities));
    return;
  }
  if (refunds_.Unfinished) {
    // The unfinished refund may never have been printed: the printer's state tells, and the
    // recovery settles it before anything else is printed.
    if (final)
      throw EUserMsgError(msgRefundActiveElsewhere,
                          "An unfinished refund of the reciept on another printer holds it",
                          TFailureKind::RefundInProgress);
    choiceWaits_ = true;
    plan_ = PlanRefund(*reciept_);
    LogMessage("The articles are chosen once the unfinished refund of the reciept is resolved");
    return;
  }
  if (choice.Result == Verdict::NothingLeft) return AlreadyRefunded();
  RefuseChoice(choice);
}

// A receipt without an article to count (none, or none with a quantity) is refunded as a whole,
// and refunded already once a refund of it was closed.
void TStornoRun::ChooseWithoutArticles() {
  if (!context_.Items.empty())
    RefuseChoice({TArticleChoice::Verdict::UnknownArticle, context_.Items.front().Article, {}});
  if (refunds_.LastClosed) return AlreadyRefunded();
  plan_ = PlanRefund(*reciept_);
}

void TStornoRun::AlreadyRefunded() {
  const std::string said = AlreadyRefundedText(refunds_.LastClosed);
  LogMessage("Reciept " + std::to_string(header_->RecieptNo) + " already refunded" +
             (refunds_.LastClosed ? " on " + refunds_.LastClosed->EndedAt + " by refund reciept " +
                                        std::to_string(RefundReceiptNo(*refunds_.LastClosed))
                                  : ""));
  // A repeat refunds all of the receipt again: a choice of articles cannot be met.
  if (!context_.Items.empty())
    throw EUserMsgError(said, "Nothing left of the reciept to refund",
                        TFailureKind::AlreadyRefunded);
  if (context_.AskRepeat) {
    TRefundQuestion again{TQuestionKind::RefundAgain, said + "\r" + msgRefundAgain + "?"};
    again.Earlier = refunds_.Closed;
    again.EarlierTotalCents = PaidBackTotal(refunds_.Closed);
    if (!Confirmed(std::move(again))) throw EStornoStopped{};
  } else if (!context_.AllowRepeat) {
    throw EUserMsgError(said, "Reciept already refunded", TFailureKind::AlreadyRefunded);
  }
  repeat_ = true;
  plan_ = PlanRefund(*reciept_);
}

std::string TStornoRun::RemainsText() const {
  const TArticleQuantities left = LeftOf(*reciept_, refunds_);
  std::string text = msgLeftToRefund + ":";
  for (const TReceiptArticle& a : ReceiptArticles(*reciept_)) {
    const int64_t quantity = left[static_cast<std::size_t>(a.Number - 1)];
    if (quantity > 0)
      text += "\r" + std::to_string(a.Number) + ". " + a.Numb + ": " + MilliText(quantity);
  }
  return text;
}

void TStornoRun::RefuseChoice(const TArticleChoice& choice) const {
  const std::string number = std::to_string(choice.Article);
  if (choice.Result == Verdict::UnknownArticle)
    throw EUserMsgError(msgNoSuchArticle + " " + number + "\r" + RemainsText(),
                        "The reciept has no article " + number, TFailureKind::CannotBePrinted);
  throw EUserMsgError(msgQuantityAboveLeft + " " + number + "\r" + RemainsText(),
                      "More of article " + number + " asked than is left to refund",
                      TFailureKind::CannotBePrinted);
}

void TStornoRun::CheckRefundsUnchanged() {
  // Another desk may have refunded the receipt since it was checked; its attempt was unfinished
  // until then, and no two can be at once, so asking again now settles it.
  if (repeat_) return;
  const TReceiptRefunds now =
      ReadReceiptRefunds(context_.Store(), *reciept_, ledger_->Attempt().Id);
  if (now.Earlier == refunds_.Earlier) return;
  refunds_ = now;
  if (NothingIn(LeftOf(*reciept_, refunds_)))
    throw EUserMsgError(AlreadyRefundedText(refunds_.LastClosed),
                        "Reciept refunded meanwhile at another desk",
                        TFailureKind::RefundInProgress);
  throw EUserMsgError(msgRefundedMeanwhile + "\r" + RemainsText(),
                      "Reciept refunded in part meanwhile at another desk",
                      TFailureKind::RefundInProgress);
}
