/*
 * Moves a RefundAttempt in and out of SQLite statements. BindCallerFields fills the numbered
 * parameters of a statement in CallerColumnList order, and ReadAttempt takes a result row apart in
 * AttemptSelectList order. Both depend on matching the AttemptColumns name table position by
 * position.
 */
#include "register/AttemptRow.h"

#include <string_view>

namespace refreg {

void BindCallerFields(Statement& s, const RefundAttempt& a) {
  // Parameters start at 1, matching ?1 from CallerPlaceholders. Each bind advances i, so moving
  // one line here shifts every later column.
  int i = 1;
  s.BindBytes(i++, a.PrinterFmin);
  s.BindBytes(i++, a.PrinterSerial);
  s.BindBytes(i++, a.DeskId);
  s.BindBytes(i++, a.RequestId);
  s.BindBytes(i++, a.ReceiptFmin);
  s.BindInt(i++, a.ReceiptNo);
  s.BindBytes(i++, a.UniqueSaleNo);
  s.BindBytes(i++, a.ReceiptDate);
  // The reason is bound as a one-character text, whatever its byte.
  s.BindText(i++, std::string_view(&a.Reason, 1));
  s.BindInt(i++, a.CreditNoteNo);
  s.BindInt(i++, a.ArticlesTotalCents);
  s.BindInt(i++, a.PaidBackCents);
  s.BindText(i++, a.Articles);
  s.BindInt(i++, a.OpenAllReceipt);
  s.BindInt(i++, a.OpenFiscReceipt);
  s.BindInt(i++, a.CloseAllReceipt);
  s.BindInt(i++, a.CloseFiscReceipt);
  s.BindInt(i++, a.PaymentsSent);
  s.BindInt(i++, a.PaymentsComplete ? 1 : 0);
  s.BindBytes(i++, a.ClientBlock);
  s.BindBytes(i++, a.OsUser);
  s.BindBytes(i++, a.ProgramVersion);
  s.BindBytes(i++, a.Host);
  s.BindInt(i++, a.IsRepeat ? 1 : 0);
  s.BindBytes(i++, a.Note);
  s.BindBytes(i++, a.Payout);
  s.BindInt(i++, a.Part);
}

RefundAttempt ReadAttempt(const Statement& s) {
  RefundAttempt a;
  // Result columns count from 0, unlike the parameters above.
  int c = 0;
  a.Id = s.Int(c++);
  a.StartedAt = s.Bytes(c++);
  a.EndedAt = s.Bytes(c++);
  a.PrinterFmin = s.Bytes(c++);
  a.PrinterSerial = s.Bytes(c++);
  a.DeskId = s.Bytes(c++);
  a.RequestId = s.Bytes(c++);
  a.ReceiptFmin = s.Bytes(c++);
  a.ReceiptNo = static_cast<int32_t>(s.Int(c++));
  a.UniqueSaleNo = s.Bytes(c++);
  a.ReceiptDate = s.Bytes(c++);
  const std::string reason = s.Bytes(c++);
  // A stored reason that is not exactly one byte, an empty one included, reads back as '\0'.
  a.Reason = reason.size() == 1 ? reason[0] : '\0';
  a.CreditNoteNo = s.Int(c++);
  a.ArticlesTotalCents = s.Int(c++);
  a.PaidBackCents = s.Int(c++);
  a.Articles = s.Bytes(c++);
  a.OpenAllReceipt = static_cast<int32_t>(s.Int(c++));
  a.OpenFiscReceipt = static_cast<int32_t>(s.Int(c++));
  a.CloseAllReceipt = static_cast<int32_t>(s.Int(c++));
  a.CloseFiscReceipt = static_cast<int32_t>(s.Int(c++));
  a.PaymentsSent = static_cast<int32_t>(s.Int(c++));
  // Flags are written as 0 or 1; any non-zero value reads back as true.
  a.PaymentsComplete = s.Int(c++) != 0;
  a.ClientBlock = s.Bytes(c++);
  a.OsUser = s.Bytes(c++);
  a.ProgramVersion = s.Bytes(c++);
  a.Host = s.Bytes(c++);
  a.IsRepeat = s.Int(c++) != 0;
  a.Note = s.Bytes(c++);
  a.Payout = s.Bytes(c++);
  a.Part = static_cast<int32_t>(s.Int(c++));
  // The schema admits only the known names, so an unknown one is read as in doubt: the safe
  // reading that never lets a refund be printed again unasked.
  a.State = StateFromName(s.Bytes(c++)).value_or(AttemptState::InDoubt);
  return a;
}

}  // namespace refreg
