#include "refund/CreditNoteQuestion.h"

#include <limits>

#include "base/CustomMessages.h"
#include "base/FileLogger.h"
#include "base/RefundRuleTexts.h"
#include "base/StrResUnit.h"
#include "printer/RS232DeviceUnit.h"
#include "refund/PlanLinePrinter.h"
#include "refund/RefundQuestion.h"
#include "refund/TextUtil.h"

namespace {

bool IsCreditNoteNo(const std::string& text) {
  const auto number = ParseWhole64(text);
  return number && *number >= 1;
}

// The printer will number the credit note `current`, not as typed: Yes goes on.
bool PrinterNumberAccepted(TRefundAnswerer& answerer, int64_t current, const std::string& typed,
                           int32_t receiptNo) {
  const std::string question = msgCreditNoteByPrinter + ": " + std::to_string(current) + "\r" +
                               msgCreditNoteNotTyped + " " + typed + "\r" + msgContinueRefund + "?";
  TRefundQuestion asked{TQuestionKind::PrinterCreditNoteNo, question};
  asked.ReceiptNo = receiptNo;
  asked.Typed = typed;
  asked.PrinterCreditNoteNo = current;
  // Asked before anything is printed; the wait window would stand in front of the box.
  answerer.Busy(false);
  const bool yes = answerer.Ask(asked).Yes;
  if (yes) answerer.Busy(true);
  return yes;
}

}  // namespace

bool AskCreditNoteNo(TRefundAnswerer& answerer, std::string& text) {
  TRefundQuestion question{TQuestionKind::CreditNoteNo, msgEnterCreditNoteNo};
  for (;;) {
    const TRefundAnswer answer = answerer.Ask(question);
    if (!answer.Yes) return false;
    if (IsCreditNoteNo(answer.Text)) {
      text = answer.Text;
      return true;
    }
    if (question.Refused && question.Typed == answer.Text)
      throw EUserMsgError("", "Invalid invoice nom");
    question.Typed = answer.Text;
    question.Refused = true;
  }
}

TCreditNoteNumbers PrepareCreditNote(printer::TRS32Device& printer, TRefundAnswerer& answerer,
                                     const printer::TFiskParam& params, const std::string& typed,
                                     int32_t receiptNo) {
  TCreditNoteNumbers numbers;
  numbers.ClosedInvoiceNo = params.Stron_InvoiceNo;
  if (params.Stron_InvoiceNo < 1) return numbers;
  int64_t start = 0, end = 0, current = 0;
  RequirePrinter(printer, printer.ReadInvoiceRange(true, start, end, current),
                 "Failed get inv.range: ");
  if (current < end) {
    // The printer's range goes on; the credit note takes its current number. The refunded
    // invoice's own number stays in the receipt, so a retry still quotes the right invoice.
    LogMessage("Cant't set new range for credit inv. Old range not exhausted");
    if (current != params.PrefInvoiceNo &&
        !PrinterNumberAccepted(answerer, current, typed, receiptNo)) {
      LogMessage("The printer's credit-note number " + std::to_string(current) + " declined");
      throw EStornoStopped{};
    }
    numbers.ClosedInvoiceNo = numbers.CreditNoteNo = current;
    return numbers;
  }
  start = numbers.CreditNoteNo = params.PrefInvoiceNo;
  // A number at the top of the 64-bit range is refused by the printer; it must not wrap.
  end = start < std::numeric_limits<int64_t>::max() ? start + 1 : start;
  RequirePrinter(printer, printer.SetInvoiceRange(true, start, end), "Failed set new inv.range: ");
  return numbers;
}
