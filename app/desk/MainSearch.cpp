// TMainForm: the receipt search and the printer test.
#include <climits>
#include <memory>
#include <optional>

#include "app/desk/ErrorReport.h"
#include "app/desk/MainUnit.h"
#include "base/CustomMessages.h"
#include "base/FileLogger.h"
#include "base/StrResUnit.h"
#include "base/UConstUnit.h"
#include "journal/UTarvikDeviceKlUnit.h"
#include "printer/RS232DeviceUnit.h"
#include "receipt/RecieptUnit.h"
#include "refund/DeviceFailureText.h"
#include "refund/PrinterConnection.h"
#include "refund/ReceiptSearch.h"
#include "refund/RefundPlan.h"
#include "refund/RefundPlanText.h"
#include "refund/RefundPreview.h"
#include "refund/SearchInput.h"
#include "register/RefundAttempt.h"
#include "register/RefundRegister.h"

// The refund button is turned off first, so it stays off while the search runs and after any
// failure.
void TMainForm::btnSearchClick() {
  FView.SetRefundEnabled(false);
  FLastResult = TActionResult::arDone;
  try {
    // A number that is zero or negative is refused with the operator text of msgInvalidRecieptNo.
    const int number = RecieptNumberOf(FView.RecieptNoText());
    if (number <= 0)
      throw EUserMsgError(msgInvalidRecieptNo, "Invalid reciept number",
                          TFailureKind::InvalidReceiptNo);
    SearchReciept(number);
  } catch (const EUserMsgError& e) {
    FLastResult = TActionResult::arFailed;
    FView.ShowError(msgError + "\r" + e.UserMsg());
  } catch (const std::exception& e) {
    FLastResult = TActionResult::arFailed;
    FView.ShowError(msgError + "\r" + e.what());
  }
  // The button is enabled only when a receipt was loaded and its preview allows a refund.
  FView.SetRefundEnabled(FReciept != nullptr && FRefundAllowed);
  // Whatever the outcome, the next number typed replaces this one.
  FView.FocusRecieptNo();
}

void TMainForm::SearchReciept(int recieptNo) {
  // The journal reader lives only for this search and is released after the closing log line.
  auto reader = std::make_unique<journal::TTarvikDeviceKl>();
  FView.ShowWait("");
  const int portNumber = JournalPortNumber(ComPortName);
  try {
    LogMessage("Serach for reciept: " + std::to_string(recieptNo));
    // Any open printer connection is closed and the previous receipt dropped before reading, so a
    // failed search shows nothing of the earlier receipt.
    if (FPrinter && FPrinter->IsConnected()) FPrinter->Disconnect();
    ForgetReciept();
    FView.SetPlanText("");
    FView.SetPreview(TRefundPreview{});
    FView.SetMemoReciept("");
    FView.SetMemoReciept(msgRecieptContents + " \"" + std::to_string(recieptNo) + "\"");
    FView.SetStatusPanel(2, ComPortName);
    const TJournalReceipt found = ReadJournalReceipt(*reader, recieptNo);
    FView.SetMemoReciept(found.DisplayText);
    // FSearchedNo changes only after the receipt loads; a failed search keeps the previous number.
    FReciept = LoadJournalReceipt(found);
    FSearchedNo = recieptNo;
    ShowPreview();
  } catch (const std::exception& e) {
    FLastResult = TActionResult::arFailed;
    ReportError(e, "Search reciept failed: ", FView);
    // Runs after ReportError, so a partly loaded receipt is never left to refund.
    ForgetReciept();
  }
  FView.HideWait();
  // A negative port number is logged as COM0.
  LogMessage("Closing connection COM" + std::to_string(portNumber < 0 ? 0 : portNumber) + ".");
  reader.reset();
}

void TMainForm::ShowPreview() {
  // The register is passed as a lambda that opens it through Register() on first use.
  FSearched = std::make_unique<TSearchedRefunds>(
      SearchedRefunds(*FReciept, [this]() -> refreg::RefundRegister& { return Register(); }));
  // The plan text is set only when there is a plan; otherwise the pane stays empty, as
  // SearchReciept left it.
  if (FSearched->Plan) FView.SetPlanText(RefundPlanText(*FSearched->Plan, FSearched->Closed));
  ShowChoice();
}

bool TMainForm::GetPrinterInfo() {
  FView.ShowWait("");
  bool result = false;
  try {
    if (!FPrinter)
      throw EUserMsgError(msgPrinterInitError, "Fisc.printer is not initialized",
                          TFailureKind::PrinterUnreachable);
    ConnectPrinter(*FPrinter);
    printer::TDiagnosticInfo info{};
    printer::TPrnConst consts{};
    // Both reads must succeed; otherwise the printer's LastErrorText becomes the logged technical
    // text.
    if (!FPrinter->ReadDiagnosticInfo(true, info) || !FPrinter->ReadPrinterConstants(consts))
      throw EUserMsgError(msgCommError + " " + ComPortName, FPrinter->LastErrorText,
                          TFailureKind::PrinterUnreachable);
    FPrinter->Disconnect();
    CurrentPrn.DeviceName = info[0];
    CurrentPrn.SerialNo = info[6];
    CurrentPrn.DiagText5 = info[5];
    CurrentPrn.Const9 = IntOrDefault(consts.Position(9), 31);
    FView.SetStatusPanel(3, CurrentPrn.DeviceName + " " + CurrentPrn.SerialNo);
    result = true;
  } catch (const std::exception& e) {
    ReportError(e, "Get printer info failed: ", FView);
  }
  // Covers the failure path after ConnectPrinter, where the Disconnect above was skipped.
  if (FPrinter && FPrinter->IsConnected()) FPrinter->Disconnect();
  FView.HideWait();
  return result;
}

void TMainForm::btnTestPrnClick() {
  // Set to failed first, so the early return keeps arFailed; GetPrinterInfo has already reported
  // the error.
  FLastResult = TActionResult::arFailed;
  if (!GetPrinterInfo()) return;
  FLastResult = TActionResult::arDone;
  FView.ShowInfo(msgConnectOk + "\r" + CurrentPrn.DeviceName + "/" + CurrentPrn.SerialNo + "\r" +
                 msgComPort + ": " + ComPortName);
}
