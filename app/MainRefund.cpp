// TMainForm: the refund button and the refund register.
#include <stdexcept>

#include "app/ErrorReport.h"
#include "app/FileLogger.h"
#include "app/MainUnit.h"
#include "app/RefundHistory.h"
#include "app/RefundLedger.h"
#include "app/StornoRun.h"
#include "app/UConstUnit.h"
#include "base/CustomMessages.h"
#include "base/StrResUnit.h"
#include "printer/RS232DeviceUnit.h"
#include "receipt/RecieptUnit.h"
#include "register/OpenRegister.h"
#include "register/PendingRegister.h"

void TMainForm::OKbtnClick() {
  DoStorno();
}

// Opens the register once and caches it in FRegister; a failed opening leaves it empty, so the
// next call tries again.
refreg::RefundRegister& TMainForm::Register() {
  if (FRegister) return *FRegister;
  // A demo run uses ":memory:" instead of the configured location.
  const std::string location = FOptions.Demo ? ":memory:" : RegisterLocation();
  try {
    std::unique_ptr<refreg::RefundRegister> store = refreg::OpenRefundRegister(location);
    // A server can go away in the middle of a refund; what it could not take waits in a file
    // of this desk until it can.
    if (refreg::IsServerUri(location))
      store = std::make_unique<refreg::PendingRegister>(
          std::move(store),
          RegisterFilePath().substr(0, RegisterFilePath().rfind('.')) + ".pending");
    FRegister = std::move(store);
  } catch (const refreg::RegisterError& e) {
    // Only RegisterError is turned into an operator message, and it shows the location through
    // RedactedLocation; other exceptions pass through.
    throw EUserMsgError(msgRegisterError + " " + refreg::RedactedLocation(location), e.what());
  }
  LogMessage("Refund register: " + FRegister->Describe());
  return *FRegister;
}

// text is written only when the read succeeds; any failure is reported and sets arFailed.
bool TMainForm::RefundHistory(std::optional<int32_t> recieptNo, std::string& text) {
  try {
    std::vector<refreg::RefundAttempt> attempts;
    refreg::RefundRegister& store = Register();
    RecordOrStop(store, [&] { attempts = store.History(recieptNo); });
    text = FormatRefundHistory(attempts);
    FLastResult = TActionResult::arDone;
    return true;
  } catch (const std::exception& e) {
    FLastResult = TActionResult::arFailed;
    ReportError(e, "Refund history failed: ", FView);
    return false;
  }
}

void TMainForm::DoStorno() {
  FLastResult = TActionResult::arDone;
  TRefundContext context;
  // A callable, so the register is opened only when the run asks for it.
  context.Store = [this]() -> refreg::RefundRegister& { return Register(); };
  context.AskRepeat = FOptions.AskRepeat;
  context.AllowRepeat = FOptions.AllowRepeat;
  context.SearchedNo = FSearchedNo;
  context.Items = FOptions.RefundItems;
  TStornoRun run(FView, FPrinter.get(), FReciept.get(), std::move(context));
  try {
    run.Run();
    FinishStorno(run.SuccessText());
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
    FView.SetPreview(TRefundPreview{});
    FView.SetRefundEnabled(false);
  }
  // Runs on every outcome, so the port is never left held by the printer.
  if (FPrinter && FPrinter->IsConnected()) FPrinter->Disconnect();
  FView.HideWait();
  FView.FocusRecieptNo();
}

// Clears the receipt after the message, so the refund button stays off until the next search.
void TMainForm::FinishStorno(const std::string& message) {
  FView.HideWait();
  FView.ShowInfo(message);
  FReciept.reset();
  FView.SetMemoReciept(msgRecieptContents);
  FView.SetPreview(TRefundPreview{});
  FView.SetRefundEnabled(false);
}
