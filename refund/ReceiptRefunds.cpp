/*
 * Works out what earlier refunds already took from a receipt. ReadReceiptRefunds reads the
 * register's history for the receipt number. ReceiptRefundsOf keeps the closed or unfinished
 * attempts of the same fiscal memory and folds them into a ledger with CountRefund. PlanWhatIsLeft
 * turns that ledger into a plan for what remains.
 */
#include "refund/ReceiptRefunds.h"

#include <algorithm>

#include "base/FileLogger.h"
#include "receipt/RecieptUnit.h"
#include "refund/RefundLedger.h"
#include "register/RefundRegister.h"

namespace {

TArticleQuantities QuantitiesOf(const refreg::RefundAttempt& a, const TArticleQuantities& sold) {
  // An attempt with no article list took the whole receipt, and an article list that does not
  // parse is also counted as the whole.
  if (a.Articles.empty()) return sold;
  return ParseArticlesText(a.Articles, sold.size()).value_or(sold);
}

}  // namespace

int32_t RefundReceiptNo(const refreg::RefundAttempt& a) {
  // A close-all receipt number wins when set; otherwise the open-all one is used, which may be 0.
  return a.CloseAllReceipt > 0 ? a.CloseAllReceipt : a.OpenAllReceipt;
}

TReceiptRefunds ReceiptRefundsOf(const std::vector<refreg::RefundAttempt>& attempts,
                                 const TReciept& reciept, int64_t except) {
  const TRecieptHeader& header = *reciept.Header;
  std::vector<const refreg::RefundAttempt*> counted;
  for (const refreg::RefundAttempt& a : attempts)
    if (a.Id != except && a.ReceiptFmin == header.FMIN && a.ReceiptNo == header.RecieptNo &&
        (a.State == refreg::AttemptState::Closed || refreg::IsUnfinished(a.State)))
      counted.push_back(&a);
  // Sorting by Id counts refunds in the order they were recorded and leaves LastClosed as the
  // closed attempt with the highest Id.
  std::sort(counted.begin(), counted.end(), [](auto* a, auto* b) { return a->Id < b->Id; });
  const TArticleQuantities sold = SoldQuantities(ReceiptArticles(reciept));
  TReceiptRefunds refunds;
  refunds.Earlier.Taken.assign(sold.size(), 0);
  for (const refreg::RefundAttempt* a : counted) {
    const bool closed = a->State == refreg::AttemptState::Closed;
    // Only a closed refund's figure is what it paid; an unfinished one may have paid part.
    CountRefund(refunds.Earlier, sold, QuantitiesOf(*a, sold), a->IsRepeat,
                closed ? std::optional<int64_t>(a->PaidBackCents) : std::nullopt);
    if (closed) {
      refunds.LastClosed = *a;
      refunds.Closed.push_back(*a);
    } else {
      refunds.Unfinished = true;
    }
  }
  return refunds;
}

TReceiptRefunds ReadReceiptRefunds(refreg::RefundRegister& store, const TReciept& reciept,
                                   int64_t except) {
  std::vector<refreg::RefundAttempt> attempts;
  RecordOrStop(store, [&] { attempts = store.History(reciept.Header->RecieptNo); });
  return ReceiptRefundsOf(attempts, reciept, except);
}

bool PlanWhatIsLeft(const std::function<refreg::RefundRegister&()>& store, const TReciept& reciept,
                    TRefundPlan& plan) {
  TReceiptRefunds refunds;
  try {
    // A throw from the store callback is caught too. On any failure the plan is left untouched,
    // and the caller learns it from false.
    refunds = ReadReceiptRefunds(store(), reciept);
  } catch (const std::exception& e) {
    LogError("Refund register not read for the articles left: " + std::string(e.what()));
    return false;
  }
  PlanWhatIsLeft(refunds, reciept, plan);
  return true;
}

void PlanWhatIsLeft(const TReceiptRefunds& refunds, const TReciept& reciept, TRefundPlan& plan) {
  const TArticleQuantities sold = SoldQuantities(ReceiptArticles(reciept));
  if (!NothingIn(Remaining(sold, refunds.Earlier))) {
    plan = PlanRefund(reciept, refunds.Earlier);
    return;
  }
  // Nothing remains, so the plan still lists every article with the earlier ledger, but each
  // refundable quantity is zeroed so none can be taken again.
  plan = PlanRefund(reciept);
  plan.Earlier = refunds.Earlier;
  for (TPlanArticle& a : plan.Articles) a.RefundableMilli = 0;
}
