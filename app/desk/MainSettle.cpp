// TMainForm: settling, from what the paper roll shows, a refund the recovery could not decide.
#include <vector>

#include "app/desk/ErrorReport.h"
#include "app/desk/MainUnit.h"
#include "base/CustomMessages.h"
#include "base/FileLogger.h"
#include "base/StrResUnit.h"
#include "refund/RefundLedger.h"
#include "register/RefundAttempt.h"
#include "register/RefundRegister.h"

namespace {

// Reads the attempts of this receipt number through RecordOrStop and keeps only those that
// IsUnfinished accepts.
std::vector<refreg::RefundAttempt> UnfinishedOf(refreg::RefundRegister& store, int32_t recieptNo) {
  std::vector<refreg::RefundAttempt> attempts;
  RecordOrStop(store, [&] { attempts = store.History(recieptNo); });
  std::erase_if(attempts, [](const auto& a) { return !refreg::IsUnfinished(a.State); });
  return attempts;
}

}  // namespace

void TMainForm::SettleRefund(int32_t recieptNo, bool printed) {
  FLastResult = TActionResult::arDone;
  try {
    refreg::RefundRegister& store = Register();
    const std::vector<refreg::RefundAttempt> unfinished = UnfinishedOf(store, recieptNo);
    const std::string n = std::to_string(recieptNo);
    // With no unfinished attempt there is nothing to settle; the operator text names the receipt.
    if (unfinished.empty())
      throw EUserMsgError(msgNothingToSettle + " " + n, "No unfinished refund of reciept " + n);
    // Receipts of two fiscal memories may share a number; which one the roll shows is not ours
    // to guess.
    if (unfinished.size() > 1)
      throw EUserMsgError(msgRefundActiveElsewhere,
                          "More than one unfinished refund of reciept " + n + " to settle",
                          TFailureKind::RefundInProgress);
    // Exactly one attempt is left at this point. A copy is changed and written back with Update,
    // so its Id is kept.
    refreg::RefundAttempt a = unfinished.front();
    a.State = printed ? refreg::AttemptState::Closed : refreg::AttemptState::Cancelled;
    // PaymentsComplete is set only for printed; a not-printed settle leaves it as recorded.
    if (printed) a.PaymentsComplete = true;
    a.Note = printed ? "settled by the operator: printed and paid on the paper roll"
                     : "settled by the operator: not on the paper roll";
    // The log line and the info box follow only a successful Update; a failed write reaches the
    // catch with arFailed.
    RecordOrStop(store, [&] { store.Update(a); });
    LogMessage("Refund attempt " + std::to_string(a.Id) + " of reciept " + n + " settled as " +
               refreg::StateName(a.State));
    FView.ShowInfo(msgSettled + " " + n + ": " +
                   (printed ? msgSettlePrinted : msgSettleNotPrinted));
  } catch (const std::exception& e) {
    FLastResult = TActionResult::arFailed;
    ReportError(e, "Settling the refund failed: ", FView);
  }
}
