/*
 * Builds a TReciept from journal text. LoadFromText clears the earlier state and keeps the text.
 * ParseLines feeds each trimmed, non-empty line to ProcessRecord. ProcessRecord picks a reader by
 * the line's first comma field. Fiscal, operator, invoice and client records fill the header.
 * Other records add voids, comments, items, discounts and payments. CheckComplete then requires a
 * header and an item. Every failure comes out as an EUserMsgError that quotes the last line read.
 */
#include <limits>

#include "base/CustomMessages.h"
#include "base/StrResUnit.h"
#include "receipt/RecieptUnit.h"
#include "receipt/TextWords.h"

using receipt_text::Cut;
using receipt_text::SameText;
using receipt_text::Trim;
using receipt_text::Word;

// Set as UniqueSellNo when the operator record has only blanks after its "@".
const std::string DefaultUniqueSaleNo = "OO000000-0001-0000001";

namespace {

std::string_view Field(std::string_view line, int n) {
  return Word(line, n, ",");
}

std::string Quoted(std::string_view line) {
  return "\"" + std::string(line) + "\"";
}

void ReadFiscalRecord(TRecieptHeader& header, std::string_view line) {
  header.SetDateTimeText(std::string(Field(line, 2)));
  // A missing or non-numeric receipt number becomes -1; the check rejects it, and it rejects 0
  // too.
  header.RecieptNo = ParseInt32(Field(line, 3)).value_or(-1);
  if (header.RecieptNo < 1) throw EAbort("Invalid reciept nom in data " + Quoted(line));
}

void ReadOperatorRecord(TRecieptHeader& header, std::string_view line) {
  header.OperNo = ParseInt32(Field(line, 3)).value_or(-1);
  header.OperName = std::string(Word(Field(line, 4), 1, "@"));
  const std::string_view saleNo = Word(line, 2, "@");
  header.UniqueSellNo = Trim(saleNo).empty() ? DefaultUniqueSaleNo : std::string(saleNo);
}

void ReadInvoiceRecord(TRecieptHeader& header, std::string_view line) {
  // A missing or non-numeric invoice number becomes -1, which the check below rejects, as it does
  // 0.
  header.InvoiceNo = ParseInt64(Field(line, 2)).value_or(-1);
  if (header.InvoiceNo < 1) throw EAbort("Invalid invoice nom in data " + Quoted(line));
}

void ReadClientRecord(TRecieptHeader& header, std::string_view line) {
  constexpr std::size_t kMax = TClientData::kMaxLength;
  TClientData& client = header.ClientData;
  client.Customer = Cut(Field(line, 2), kMax);
  client.FirmName = Cut(Field(line, 3), kMax);
  // Town and address share one field, parted by an escaped line feed.
  const std::string place = receipt_text::ReplaceFirst(Field(line, 4), "^xa;", ";");
  client.Town = Cut(Word(place, 1, ";"), kMax);
  client.Address = Cut(Word(place, 2, ";"), kMax);
  client.Bulstat = Cut(Field(line, 5), kMax);
  client.Text2 = Cut(Field(line, 6), kMax);
  // These fields get no value from the record and are emptied, not kept from earlier data.
  client.Mol.clear();
  client.Text8.clear();
  client.Text9.clear();
}

}  // namespace

void TReciept::LoadFromText(const std::string& text) {
  std::string lastLine;
  try {
    if (Trim(text).empty()) throw EAbort("Empty reciept text");
    // Items and header are reset first, so loading a second text does not merge with the first.
    ClearItems();
    Header.reset();
    // ParseLines reads a view into RawText, so the member must hold the text during the parse.
    RawText = text;
    ParseLines(RawText, lastLine);
    CheckComplete();
  } catch (const EUserMsgError& e) {
    const std::string message = e.Message();
    // Keeps the user message and failure kind and adds the last line to the log text.
    throw EUserMsgError(e.UserMsg(),
                        message + " Process reciept failed: " + message + " RowData: " + lastLine,
                        e.Kind());
  } catch (const std::exception& e) {
    // Any other exception becomes a receipt data error that cannot be printed.
    throw EUserMsgError(
        msgRecieptDataError,
        std::string("Process reciept failed: ") + e.what() + " RowData: " + lastLine,
        TFailureKind::CannotBePrinted);
  }
}

void TReciept::ParseLines(std::string_view text, std::string& lastLine) {
  receipt_text::LineCursor cursor(text);
  std::string_view raw;
  int64_t lineNo = 0;
  while (cursor.Next(raw)) {
    // Stops before CurrentLine, an int32, would overflow.
    if (lineNo > std::numeric_limits<int32_t>::max()) {
      throw EAbort("Reciept text has too many lines");
    }
    CurrentLine = static_cast<int32_t>(lineNo++);
    const std::string_view line = Trim(raw);
    // Set before ProcessRecord, so a throw quotes the line that caused it.
    lastLine.assign(line);
    if (!line.empty()) ProcessRecord(line);
  }
}

void TReciept::ProcessRecord(std::string_view line) {
  // Compared with the whole line, not with its first field. Its tag then matches no branch below.
  if (SameText(line, "cancel")) RequireHeader(line).RecieptType = "cancel";
  const std::string_view tag = Field(line, 1);
  if (SameText(tag, "credit")) {
    RequireHeader(tag).RecieptType = "credit";
  } else if (SameText(tag, "r_fiscal")) {
    // Data that holds two receipts would be refunded as the last of them, quoting a receipt the
    // operator never asked for.
    if (Header && Header->RecieptNo >= 1)
      throw EUserMsgError(msgManyReciepts, "More than one reciept header in data",
                          TFailureKind::CannotBePrinted);
    ReadFiscalRecord(EnsureHeader(), line);
  } else if (SameText(tag, "header")) {
    ReadOperatorRecord(EnsureHeader(), line);
  } else if (SameText(tag, "invh")) {
    ReadInvoiceRecord(EnsureHeader(), line);
  } else if (SameText(tag, "invf")) {
    ReadClientRecord(EnsureHeader(), line);
  } else if (SameText(tag, "vd")) {
    AddVoid(line);
  } else if (SameText(tag, "cmt")) {
    AddComment(line);
  } else if (SameText(tag, "plu") || SameText(tag, "rfn")) {
    RequireHeader(tag);
    AddPlu(line);
  } else if (SameText(tag, "mod")) {
    // Lines whose tag matches none of these branches are ignored.
    AddDiscount(line);
  } else if (SameText(tag, "pt")) {
    RequireHeader(tag);
    AddPayment(line);
  }
}

void TReciept::CheckComplete() const {
  // Header stays empty when no record created one.
  if (!Header) {
    throw EUserMsgError(msgRecieptNotFound,
                        "Reciept not found or cat't refund this type of reciept.",
                        TFailureKind::ReceiptNotFound);
  }
  if (!HasPlu())
    throw EUserMsgError(msgNoItems, "No items found in reciept", TFailureKind::CannotBePrinted);
}
