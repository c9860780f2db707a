// TMainForm: the repeat of a refund, a command of its own in the window.
#include "app/desk/MainUnit.h"
#include "base/PreviewTexts.h"
#include "base/StrResUnit.h"
#include "receipt/RecieptUnit.h"
#include "refund/ReceiptSearch.h"
#include "refund/RefundPayout.h"

void TMainForm::RepeatRefundClick() {
  FLastResult = TActionResult::arFailed;
  if (!FReciept || !FSearched) {
    FView.ShowError(msgError + "\r" + msgRepeatNoReceipt);
    return;
  }
  if (!FRepeatAllowed) {
    // Something is left (or it was never refunded): the ordinary refund is the way.
    FView.ShowError(msgError + "\r" +
                    (FSearched->Closed.empty() ? msgRepeatNotRefunded : msgRepeatSomethingLeft));
    return;
  }
  std::string question = msgRepeatRefund + " No " + std::to_string(FReciept->Header->RecieptNo);
  for (const std::string& line : EarlierRefundsLines(FSearched->Closed)) question += "\r" + line;
  if (FView.ConfirmYesNoDefaultNo(question + "\r" + msgRefundAgain + "?") != mrYes) {
    FLastResult = TActionResult::arStopped;
    FView.FocusRecieptNo();
    return;
  }
  // Asked here: the run does not ask again, and refunds all of the receipt.
  FRepeatAsked = true;
  FChosenItems.reset();
  DoStorno();
  FRepeatAsked = false;
}
