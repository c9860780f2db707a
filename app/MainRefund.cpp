// TMainForm: the refund button.
#include <stdexcept>

#include "app/ErrorReport.h"
#include "app/MainUnit.h"
#include "app/StornoRun.h"
#include "base/StrResUnit.h"
#include "printer/RS232DeviceUnit.h"
#include "receipt/RecieptUnit.h"

void TMainForm::OKbtnClick() {
  DoStorno();
}

void TMainForm::DoStorno() {
  FLastResult = TActionResult::arDone;
  TStornoRun run(FView, FPrinter.get(), FReciept.get());
  try {
    run.Run();
    FinishStorno();
  } catch (const EStornoStopped&) {
    FLastResult = TActionResult::arStopped;
  } catch (const std::exception& e) {
    FLastResult = TActionResult::arFailed;
    ReportError(e, "Do strono failed: ", FView);
  } catch (...) {
    FLastResult = TActionResult::arFailed;
    ReportError(std::runtime_error("Unknown failure"), "Do strono failed: ", FView);
  }
  // A closed refund receipt is never offered for a second refund, even if a later step failed.
  if (run.Closed() && FReciept) {
    FReciept.reset();
    FView.SetMemoReciept(msgRecieptContents);
    FView.SetRefundEnabled(false);
  }
  if (FPrinter && FPrinter->IsConnected()) FPrinter->Disconnect();
  FView.HideWait();
  FView.FocusRecieptNo();
}

void TMainForm::FinishStorno() {
  const std::string number = std::to_string(FReciept->Header->RecieptNo);
  FView.HideWait();
  FView.ShowInfo(msgStornoOk + " No:" + number);
  FReciept.reset();
  FView.SetMemoReciept(msgRecieptContents);
  FView.SetRefundEnabled(false);
}
