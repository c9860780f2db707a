#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace refreg {

// Where one refund attempt stands. Each state is committed before the printer command that
// depends on it, so that an interrupted refund can be resolved instead of printed twice.
enum class AttemptState { Started, Opened, Paid, Closed, Cancelled, Failed, InDoubt };

// "started", "opened", "paid", "closed", "cancelled", "failed", "in doubt": the names stored.
const char* StateName(AttemptState state);
std::optional<AttemptState> StateFromName(std::string_view name);

// Started, opened, paid and in doubt: the printer may hold part of this refund.
bool IsUnfinished(AttemptState state);

// Closed, cancelled and failed: the attempt is over and keeps its state.
bool IsEnded(AttemptState state);

// One attempt to print a refund receipt. Texts are cp1251 bytes.
struct RefundAttempt {
  int64_t Id = 0;                  // assigned by Begin
  std::string StartedAt, EndedAt;  // local "YYYY-MM-DD HH:MM:SS", set by the store; "" until ended
  std::string PrinterFmin, PrinterSerial;  // the printer that prints the refund
  std::string DeskId;  // the desk that made the attempt (its identity, kept beside its register)
  // The service's request that made it ("" from the window and the command line): recorded
  // with the attempt, before the open, so that a restart answers the request with its own
  // refund.
  std::string RequestId;
  // The refunded receipt.
  std::string ReceiptFmin;
  int32_t ReceiptNo = 0;
  std::string UniqueSaleNo;
  std::string ReceiptDate;
  char Reason = 'R';
  int64_t CreditNoteNo = 0;                           // 0 when none
  int64_t ArticlesTotalCents = 0, PaidBackCents = 0;  // euro cents
  // What the refund takes of the receipt, so that no article is refunded beyond what was sold:
  // "1:2.000;3:1.000", the article's number on the receipt (1, 2, ... in receipt order), ':'
  // and the quantity with three decimals, ';' between articles; every article the refund takes,
  // a refund of all of the receipt included. Only digits, '.', ':' and ';'.
  std::string Articles;
  // The printer's receipt counters when the refund receipt was opened and closed.
  int32_t OpenAllReceipt = 0, OpenFiscReceipt = 0, CloseAllReceipt = 0, CloseFiscReceipt = 0;
  // Payments sent: each is counted and committed before it goes out, so a payment whose answer
  // was lost still counts (the printer may hold money paid out).
  int32_t PaymentsSent = 0;
  // Every payment was answered: from then on the refund counts as paid out, and a printer that no
  // longer holds it has closed it.
  bool PaymentsComplete = false;
  // The customer block of a credit note (its ten texts, separated by 0x1F): an interrupted credit
  // note is completed with its own customer, never a placeholder.
  std::string ClientBlock;
  std::string OsUser, ProgramVersion, Host;
  bool IsRepeat = false;  // refunded again on an explicit request
  AttemptState State = AttemptState::Started;
  std::string Note;  // last technical text (English) of a failure
  // What the till pays out in each currency, as planned before the open: entries
  // "<currency> <hundredths> <course> <euro cents>" joined by ";" (course 0 for euro); empty in
  // attempts recorded before it was kept.
  std::string Payout;
  // 1: a part of the receipt, 0: all that was left of it; -1 in attempts recorded before it was
  // kept.
  int32_t Part = -1;

  bool operator==(const RefundAttempt&) const = default;
};

}  // namespace refreg
