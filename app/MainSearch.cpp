// TMainForm: the receipt search and the printer test.
#include <climits>
#include <memory>
#include <optional>

#include "app/DeviceFailureText.h"
#include "app/ErrorReport.h"
#include "app/FileLogger.h"
#include "app/MainUnit.h"
#include "app/ReceiptRefunds.h"
#include "app/RefundPlan.h"
#include "app/RefundPlanText.h"
#include "app/RefundPreview.h"
#include "app/SearchInput.h"
#include "app/UConstUnit.h"
#include "base/CustomMessages.h"
#include "base/StrResUnit.h"
#include "journal/UTarvikDeviceKlUnit.h"
#include "printer/RS232DeviceUnit.h"
#include "receipt/RecieptUnit.h"
#include "register/RefundAttempt.h"
#include "register/RefundRegister.h"

// Refund stays disabled during the search and is enabled again only when a receipt was loaded and
// FRefundAllowed is set.
void TMainForm::btnSearchClick() {
  FView.SetRefundEnabled(false);
  FLastResult = TActionResult::arDone;
  try {
    const int number = RecieptNumberOf(FView.RecieptNoText());
    // Zero and negative results are refused before any device is opened.
    if (number <= 0) throw EUserMsgError(msgInvalidRecieptNo, "Invalid reciept number");
    SearchReciept(number);
  } catch (const EUserMsgError& e) {
    FLastResult = TActionResult::arFailed;
    FView.ShowError(msgError + "\r" + e.UserMsg());
  } catch (const std::exception& e) {
    FLastResult = TActionResult::arFailed;
    FView.ShowError(msgError + "\r" + e.what());
  }
  FView.SetRefundEnabled(FReciept != nullptr && FRefundAllowed);
  // Whatever the outcome, the next number typed replaces this one.
  FView.FocusRecieptNo();
}

// Drops the printer's connection and the previous receipt, plan and preview before the journal is
// opened on the same port name, so a failed search leaves nothing refundable on screen.
void TMainForm::SearchReciept(int recieptNo) {
  auto reader = std::make_unique<journal::TTarvikDeviceKl>();
  FView.ShowWait("");
  const int portNumber = JournalPortNumber(ComPortName);
  try {
    LogMessage("Serach for reciept: " + std::to_string(recieptNo));
    if (FPrinter && FPrinter->IsConnected()) FPrinter->Disconnect();
    ForgetReciept();
    FView.SetPlanText("");
    FView.SetPreview(TRefundPreview{});
    FView.SetMemoReciept("");
    FView.SetMemoReciept(msgRecieptContents + " \"" + std::to_string(recieptNo) + "\"");
    FView.SetStatusPanel(2, ComPortName);
    // A negative port number means ComPortName has no journal port; the error names the port.
    if (portNumber < 0)
      throw EUserMsgError(msgConnectError + " " + ComPortName,
                          "Port " + ComPortName + " has no journal port number");
    reader->PortNumber = static_cast<uint8_t>(portNumber);
    if (!reader->OpenDevice())
      throw EUserMsgError(ConnectFailureText(ComPortName, reader->LastErrorText),
                          reader->LastErrorText);
    LogMessage("Connected to " + reader->Model + "/" + reader->Fdin + " on port COM" +
               std::to_string(portNumber) + ".");
    // A refusal is the journal's answer, not a fault of the line: the printer is fine and the
    // operator should look at the number instead.
    if (!reader->ReadKlenReceipt(recieptNo))
      throw EUserMsgError(
          JournalRefused(reader->LastErrorText) ? NotInJournalText(recieptNo) : msgCommError,
          reader->LastErrorText);
    FView.SetMemoReciept(reader->ReceiptText);
    FReciept = std::make_unique<TReciept>();
    FReciept->LoadFromText(reader->ReceiptData);
    // The receipt's FMIN comes from the reader; ReadLastClosed later looks up the register by it
    // and the receipt number.
    FReciept->Header->FMIN = reader->Fmin;
    // Set only on success; DoStorno passes it to the refund run.
    FSearchedNo = recieptNo;
    ShowPreview();
  } catch (const std::exception& e) {
    FLastResult = TActionResult::arFailed;
    ReportError(e, "Search reciept failed: ", FView);
    // Ensures a partly loaded receipt is not kept after a failure.
    ForgetReciept();
  }
  FView.HideWait();
  // Logs port 0 when the name had no port number.
  LogMessage("Closing connection COM" + std::to_string(portNumber < 0 ? 0 : portNumber) + ".");
  reader.reset();
}

// A plan is built only when RefusalBeforePlan gives no reason; FLeftPlan and FLastClosed are set
// only then, while ShowChoice runs either way.
void TMainForm::ShowPreview() {
  // An annulled receipt or a refund receipt is not refunded: it has no plan to show.
  if (RefusalBeforePlan(*FReciept).empty()) {
    auto plan = std::make_unique<TRefundPlan>(PlanRefund(*FReciept));
    // The articles by number and what is left of them after the register's refunds.
    PlanWhatIsLeft([this]() -> refreg::RefundRegister& { return Register(); }, *FReciept, *plan);
    FView.SetPlanText(RefundPlanText(*plan));
    std::optional<refreg::RefundAttempt> closed;
    // FRegisterRead records whether the register could be read; a failure does not fail the
    // search.
    FRegisterRead = ReadLastClosed(closed);
    if (closed) FLastClosed = std::make_unique<refreg::RefundAttempt>(std::move(*closed));
    FLeftPlan = std::move(plan);
  }
  ShowChoice();
}

// Errors are only logged and return false, leaving closed unset.
bool TMainForm::ReadLastClosed(std::optional<refreg::RefundAttempt>& closed) {
  try {
    refreg::RefundRegister& store = Register();
    closed = store.LastClosed(FReciept->Header->FMIN, FReciept->Header->RecieptNo);
    return true;
  } catch (const std::exception& e) {
    // The refund asks the register again and reports it there; the search has done its part.
    LogError("Refund register not read: " + std::string(e.what()));
    return false;
  }
}

// Connects at 115200, reads diagnostics and constants, then disconnects; CurrentPrn is filled only
// when both reads succeed, so a failure leaves the previous values.
bool TMainForm::GetPrinterInfo() {
  FView.ShowWait("");
  bool result = false;
  try {
    if (!FPrinter) throw EUserMsgError(msgPrinterInitError, "Fisc.printer is not initialized");
    FPrinter->SetPortName(ComPortName);
    FPrinter->SetBaudRate("115200");
    if (!FPrinter->Connect())
      throw EUserMsgError(ConnectFailureText(ComPortName, FPrinter->LastErrorText),
                          FPrinter->LastErrorText);
    printer::TDiagnosticInfo info{};
    printer::TPrnConst consts{};
    if (!FPrinter->ReadDiagnosticInfo(true, info) || !FPrinter->ReadPrinterConstants(consts))
      throw EUserMsgError(msgCommError + " " + ComPortName, FPrinter->LastErrorText);
    FPrinter->Disconnect();
    CurrentPrn.DeviceName = info[0];
    CurrentPrn.SerialNo = info[6];
    CurrentPrn.DiagText5 = info[5];
    // Falls back to 31 when constant 9 gives no number.
    CurrentPrn.Const9 = IntOrDefault(consts.Position(9), 31);
    FView.SetStatusPanel(3, CurrentPrn.DeviceName + " " + CurrentPrn.SerialNo);
    result = true;
  } catch (const std::exception& e) {
    ReportError(e, "Get printer info failed: ", FView);
  }
  // Covers the failure paths, where the Disconnect above was skipped.
  if (FPrinter && FPrinter->IsConnected()) FPrinter->Disconnect();
  FView.HideWait();
  return result;
}

void TMainForm::btnTestPrnClick() {
  // Set to failed first, so the early return leaves the failed result.
  FLastResult = TActionResult::arFailed;
  if (!GetPrinterInfo()) return;
  FLastResult = TActionResult::arDone;
  FView.ShowInfo(msgConnectOk + "\r" + CurrentPrn.DeviceName + "/" + CurrentPrn.SerialNo + "\r" +
                 msgComPort + ": " + ComPortName);
}
