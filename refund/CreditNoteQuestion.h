#pragma once

#include <cstdint>
#include <string>

class TRefundAnswerer;
namespace printer {
class TRS32Device;
struct TFiskParam;
}  // namespace printer

// Asks for the number of the new credit note until the operator types a valid one (a whole number
// from 1) or gives up: false when the question was declined. An invalid number is asked again
// with the typed text kept and marked refused (the window says why), so a slip does not end the
// refund. The same invalid text given twice running ends the refund (EUserMsgError without an
// operator text: the operator has just read why), so a front end that always answers alike cannot
// be asked for ever.
bool AskCreditNoteNo(TRefundAnswerer& answerer, std::string& text);

// The numbers of a refund's credit note, known before the refund receipt opens.
struct TCreditNoteNumbers {
  int64_t CreditNoteNo = 0;     // the number the credit note gets (0: not a credit note)
  int64_t ClosedInvoiceNo = 0;  // the invoice number the close line names
};

// Sets the printer up for the credit note of an invoice's refund (params.Stron_InvoiceNo from 1)
// and says which number it gets. The printer's own range may still go on: the credit note then
// takes the printer's current number, and when that is not the number typed the operator is told
// before anything is printed and goes on only with a Yes (EStornoStopped; No has the first focus).
// Otherwise the range is set to the number typed (params.PrefInvoiceNo). A printer failure throws
// EUserMsgError.
TCreditNoteNumbers PrepareCreditNote(printer::TRS32Device& printer, TRefundAnswerer& answerer,
                                     const printer::TFiskParam& params, const std::string& typed,
                                     int32_t receiptNo);
