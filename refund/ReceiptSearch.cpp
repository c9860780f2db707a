#include "refund/ReceiptSearch.h"

#include "base/CustomMessages.h"
#include "base/FileLogger.h"
#include "base/StrResUnit.h"
#include "base/UConstUnit.h"
#include "journal/UTarvikDeviceKlUnit.h"
#include "receipt/RecieptUnit.h"
#include "refund/DeviceFailureText.h"
#include "refund/ReceiptRefunds.h"
#include "refund/RefundPreview.h"
#include "refund/SearchInput.h"
#include "register/RefundRegister.h"

TJournalReceipt ReadJournalReceipt(journal::TTarvikDeviceKl& reader, int recieptNo) {
  const int portNumber = JournalPortNumber(ComPortName);
  if (portNumber < 0)
    throw EUserMsgError(msgConnectError + " " + ComPortName,
                        "Port " + ComPortName + " has no journal port number",
                        TFailureKind::PrinterUnreachable);
  reader.PortNumber = static_cast<uint8_t>(portNumber);
  if (!reader.OpenDevice())
    throw EUserMsgError(ConnectFailureText(ComPortName, reader.LastErrorText), reader.LastErrorText,
                        TFailureKind::PrinterUnreachable);
  LogMessage("Connected to " + reader.Model + "/" + reader.Fdin + " on port COM" +
             std::to_string(portNumber) + ".");
  // A refusal is the journal's answer, not a fault of the line: the printer is fine and the
  // operator should look at the number instead.
  if (!reader.ReadKlenReceipt(recieptNo)) {
    if (JournalRefused(reader.LastErrorText))
      throw EUserMsgError(NotInJournalText(recieptNo), reader.LastErrorText,
                          TFailureKind::ReceiptNotFound);
    throw EUserMsgError(msgCommError, reader.LastErrorText, TFailureKind::PrinterUnreachable);
  }
  return {reader.ReceiptText, reader.ReceiptData, reader.Fmin};
}

std::unique_ptr<TReciept> LoadJournalReceipt(const TJournalReceipt& found) {
  auto reciept = std::make_unique<TReciept>();
  reciept->LoadFromText(found.Data);
  reciept->Header->FMIN = found.Fmin;
  return reciept;
}

TSearchedRefunds SearchedRefunds(const TReciept& reciept,
                                 const std::function<refreg::RefundRegister&()>& store) {
  TSearchedRefunds found;
  // An annulled receipt or a refund receipt is not refunded: it has no plan to show.
  if (!RefusalBeforePlan(reciept).empty()) return found;
  found.Plan = PlanRefund(reciept);
  // The articles by number and what is left of them after the register's refunds, and every
  // closed refund of the receipt, from one reading of the register.
  try {
    const TReceiptRefunds refunds = ReadReceiptRefunds(store(), reciept);
    PlanWhatIsLeft(refunds, reciept, *found.Plan);
    found.LastClosed = refunds.LastClosed;
    found.Closed = refunds.Closed;
    found.Unfinished = refunds.Unfinished;
  } catch (const std::exception& e) {
    LogError("Refund register not read: " + std::string(e.what()));
    found.RegisterRead = false;
  }
  return found;
}

TRefundPreview SearchedPreview(const TReciept& reciept, const TSearchedRefunds& found,
                               const TRefundPlan* chosen) {
  const TRefundPlan* plan = chosen ? chosen : found.Plan ? &*found.Plan : nullptr;
  return MakeRefundPreview(reciept, plan, found.Closed, found.RegisterRead, found.Unfinished);
}
