/*
 * Maps a RefundAttempt to and from the server's binary form. CallerParams binds the caller's
 * fields as statement parameters in a fixed order, and ReadPgAttempt reads a selected row back
 * column by column. Neither checks column names, so both orders must follow the column lists that
 * the statements are built from.
 */
#include "register/PgAttemptRow.h"

#include <string_view>

namespace refreg {

// The push order is the parameter order: the first push becomes $1. Adding or moving a field here
// needs the same change in CallerColumnList, or values land in the wrong columns.
PgParams CallerParams(const RefundAttempt& a) {
  PgParams p;
  p.Bytes(a.PrinterFmin);
  p.Bytes(a.PrinterSerial);
  p.Bytes(a.DeskId);
  p.Bytes(a.RequestId);
  p.Bytes(a.ReceiptFmin);
  p.Int4(a.ReceiptNo);
  p.Bytes(a.UniqueSaleNo);
  p.Bytes(a.ReceiptDate);
  // The single Reason char is sent as a text of exactly one byte.
  p.Text(std::string_view(&a.Reason, 1));
  p.Int8(a.CreditNoteNo);
  p.Int8(a.ArticlesTotalCents);
  p.Int8(a.PaidBackCents);
  p.Text(a.Articles);
  p.Int4(a.OpenAllReceipt);
  p.Int4(a.OpenFiscReceipt);
  p.Int4(a.CloseAllReceipt);
  p.Int4(a.CloseFiscReceipt);
  p.Int4(a.PaymentsSent);
  p.Bool(a.PaymentsComplete);
  p.Bytes(a.ClientBlock);
  p.Bytes(a.OsUser);
  p.Bytes(a.ProgramVersion);
  p.Bytes(a.Host);
  p.Bool(a.IsRepeat);
  p.Bytes(a.Note);
  p.Bytes(a.Payout);
  p.Int4(a.Part);
  return p;
}

RefundAttempt ReadPgAttempt(const PgResult& r, int row) {
  RefundAttempt a;
  // c walks the columns in select-list order and moves one on with each read, so the field order
  // below must follow that list exactly.
  int c = 0;
  a.Id = r.Int8(row, c++);
  a.StartedAt = r.Bytes(row, c++);
  a.EndedAt = r.Bytes(row, c++);
  a.PrinterFmin = r.Bytes(row, c++);
  a.PrinterSerial = r.Bytes(row, c++);
  a.DeskId = r.Bytes(row, c++);
  a.RequestId = r.Bytes(row, c++);
  a.ReceiptFmin = r.Bytes(row, c++);
  a.ReceiptNo = r.Int4(row, c++);
  a.UniqueSaleNo = r.Bytes(row, c++);
  a.ReceiptDate = r.Bytes(row, c++);
  const std::string reason = r.Bytes(row, c++);
  // Any value that is not exactly one byte, whether empty or longer, reads as '\0'. A one-byte
  // value x reads as x.
  a.Reason = reason.size() == 1 ? reason[0] : '\0';
  a.CreditNoteNo = r.Int8(row, c++);
  a.ArticlesTotalCents = r.Int8(row, c++);
  a.PaidBackCents = r.Int8(row, c++);
  a.Articles = r.Bytes(row, c++);
  a.OpenAllReceipt = r.Int4(row, c++);
  a.OpenFiscReceipt = r.Int4(row, c++);
  a.CloseAllReceipt = r.Int4(row, c++);
  a.CloseFiscReceipt = r.Int4(row, c++);
  a.PaymentsSent = r.Int4(row, c++);
  a.PaymentsComplete = r.Bool(row, c++);
  a.ClientBlock = r.Bytes(row, c++);
  a.OsUser = r.Bytes(row, c++);
  a.ProgramVersion = r.Bytes(row, c++);
  a.Host = r.Bytes(row, c++);
  a.IsRepeat = r.Bool(row, c++);
  a.Note = r.Bytes(row, c++);
  a.Payout = r.Bytes(row, c++);
  a.Part = r.Int4(row, c++);
  // The schema admits only the known names, so an unknown one is read as in doubt: the safe
  // reading that never lets a refund be printed again unasked.
  a.State = StateFromName(r.Bytes(row, c++)).value_or(AttemptState::InDoubt);
  return a;
}

}  // namespace refreg
