// TMainForm: the register's history list in the window.
#include <vector>

#include "app/desk/ErrorReport.h"
#include "app/desk/MainUnit.h"
#include "platform/Clock.h"
#include "refund/HistoryList.h"
#include "refund/RefundLedger.h"
#include "register/RefundAttempt.h"
#include "register/RefundRegister.h"

void TMainForm::btnHistoryClick() {
  FLastResult = TActionResult::arDone;
  std::vector<refreg::RefundAttempt> attempts;
  try {
    refreg::RefundRegister& store = Register();
    RecordOrStop(store, [&] { attempts = store.History(std::nullopt); });
  } catch (const std::exception& e) {
    FLastResult = TActionResult::arFailed;
    ReportError(e, "Refund history failed: ", FView);
    return;
  }
  // Today by the clock in force, so the list opens on the day a manager closes.
  const int chosen =
      FView.ShowRefundHistory(MakeHistoryList(attempts, platform::CurrentClock().Today()));
  if (chosen <= 0) return;
  // As if the operator had typed the number and pressed Enter.
  FView.SetRecieptNoText(std::to_string(chosen));
  btnSearchClick();
}
