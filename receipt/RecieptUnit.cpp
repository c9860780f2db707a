/*
 * Reads the receipt header's date-time text, voids items, summarises items by their dynamic type
 * and converts amounts from leva to euro for receipts dated before the cut-over. Items enter only
 * through Append, which stamps each with CurrentLine, so a later void record can name an item by
 * the line that made it. Header is created by EnsureHeader. RequireHeader is what record handlers
 * call when they need header data and no header record may be missing.
 */
#include "receipt/RecieptUnit.h"

#include <limits>
#include <stdexcept>

#include "base/CustomMessages.h"
#include "receipt/DateTimeText.h"
#include "receipt/EuroConversion.h"
#include "receipt/TextWords.h"

void TRecieptHeader::SetDateTimeText(const std::string& text) {
  // Only the first 'T' becomes a space, so "2025-03-01T10:15" is parsed as "2025-03-01 10:15".
  const auto value = ParseDateTime(receipt_text::ReplaceFirst(text, "T", " "));
  if (!value) throw std::invalid_argument("'" + text + "' is not a valid date and time");
  DateTime = *value;
}

void TReciept::ClearItems() {
  Items.Clear();
}

void TReciept::AddVoid(std::string_view record) {
  constexpr int32_t kNotANumber = std::numeric_limits<int32_t>::max();
  // Unparsable text falls back to the sentinel, so it is rejected like a literal 2147483647, zero
  // or a negative index.
  const int32_t index = ParseInt32(receipt_text::Word(record, 2, ",")).value_or(kNotANumber);
  if (index == kNotANumber || index <= 0) throw EAbort("Add void. Index is invalid  ");
  // When several items share a line, only the first in list order goes.
  if (!Items.RemoveFirstWithIndex(index)) {
    throw EAbort("Add void. Index is not found in object list.");
  }
}

bool TReciept::IsValid() const {
  // A receipt needs both at least one item and a header.
  return !Items.empty() && Header != nullptr;
}

bool TReciept::HasPlu() const {
  for (const auto& item : Items) {
    if (dynamic_cast<const TPluObject*>(item.get())) return true;
  }
  return false;
}

double TReciept::PaidTotal() const {
  double total = 0;
  for (const auto& item : Items) {
    if (const auto* pay = dynamic_cast<const TPaymentObject*>(item.get())) {
      // Each payment counts at its course, e.g. course 2 and sum 5 add 10.
      total += pay->PayCourse * pay->PaySum;
    }
  }
  return total;
}

void TReciept::Append(std::unique_ptr<TBaseObject> item) {
  // The index is the value of CurrentLine when the item is appended, so the caller must set
  // CurrentLine before running the record's handler.
  item->Index = CurrentLine;
  Items.Append(std::move(item));
}

TRecieptHeader& TReciept::EnsureHeader() {
  if (!Header) Header = std::make_unique<TRecieptHeader>();
  return *Header;
}

TRecieptHeader& TReciept::RequireHeader(std::string_view record) {
  if (!Header) {
    throw EAbort("No reciept header before the \"" + std::string(record) + "\" record");
  }
  return *Header;
}

bool IsInLeva(const TRecieptHeader& header) {
  // The comparison is strict, so a receipt at 46023.5, midday on the cut-over day, is not in leva.
  return header.DateTime < EuroCutOverDate;
}

DecimalNumber ToEuro(const TRecieptHeader& header, const DecimalNumber& amount) {
  if (!IsInLeva(header)) return amount;
  return LevaToEuro(amount);
}

double ToEuro(const TRecieptHeader& header, double amount) {
  // The double overload goes through DecimalNumber both ways, so both overloads convert alike.
  return ToEuro(header, DecimalNumber::FromDouble(amount)).ToDouble();
}
