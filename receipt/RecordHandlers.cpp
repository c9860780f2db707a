/*
 * Turns single journal record lines into receipt items. Each record is split into comma fields,
 * its numbers are read as decimals, amounts are converted to euro when the header dates the
 * receipt in leva, and the item is appended as the last step. Each handler runs inside WithPrefix,
 * so a std::exception raised while parsing, while requiring the header or while converting leaves
 * as EAbort whose message starts with the handler's prefix. Nothing is appended when a handler
 * throws. Plu and payment records need a header read earlier; discount and comment records do
 * without one.
 */
#include <limits>

#include "base/CustomMessages.h"
#include "receipt/PaymentFigures.h"
#include "receipt/RecieptUnit.h"
#include "receipt/TextWords.h"

using receipt_text::ReplaceFirst;
using receipt_text::SameText;
using receipt_text::Trim;
using receipt_text::TrimCopy;
using receipt_text::Word;

namespace {

// The sentinel marks an int field that failed to parse.
constexpr int32_t kNotANumber = std::numeric_limits<int32_t>::max();

// Field relies on Word, so empty fields between commas do not count: in "a,,b" field 2 is "b".
std::string_view Field(std::string_view line, int n) {
  return Word(line, n, ",");
}

// A decimal field; its fallback value 2147483647 counts as no number as well.
std::optional<DecimalNumber> ReadDecimal(std::string_view text) {
  auto value = ParseDecimal(text);
  // A parsed 2147483647 is reported as missing, so callers reject it the same way as unparsable
  // text.
  if (value && SameValue(value->ToDouble(), kNotANumber)) return std::nullopt;
  return value;
}

template <typename Handler>
void WithPrefix(const char* prefix, Handler&& handler) {
  // The caught message follows the prefix, e.g. "Add plu failed: Invalid value for price or
  // quantity".
  try {
    handler();
  } catch (const std::exception& e) {
    throw EAbort(prefix + std::string(e.what()));
  }
}

// The command of a comment by its leading marker; empty for a plain line.
std::string CommentCommand(std::string_view marker) {
  // Markers are compared whole, ignoring ASCII case, so "^#4" and "^#4^x2c" give different
  // commands.
  static constexpr std::pair<const char*, const char*> kCommands[] = {
      {"^#3", "DBWIDTH"},    {"^#4", "DBSTRIKE"},    {"^#5", "BOLD"},
      {"^#6^x2c", "QRCODE"}, {"^#4^x2c", "BARCODE"},
  };
  for (const auto& [text, command] : kCommands) {
    if (SameText(marker, text)) return command;
  }
  return {};
}

}  // namespace

int32_t DiscountTypeOf(std::string_view text) {
  // Surrounding blanks are trimmed first, so " st_abs " gives 3.
  const std::string_view type = Trim(text);
  if (type.empty()) throw EAbort("Empty discount type");
  if (SameText(type, "prc")) return 1;
  if (SameText(type, "st_prc")) return 2;
  if (SameText(type, "st_abs")) return 3;
  throw EAbort("Invalid discount type");
}

void TReciept::AddPlu(std::string_view line) {
  WithPrefix("Add plu failed: ", [&] {
    // The header is required before anything is read; field 1 only names the record in the error
    // text.
    const TRecieptHeader& header = RequireHeader(Field(line, 1));
    auto plu = std::make_unique<TPluObject>();
    const std::string_view firstText = Field(line, 6);
    // Numb is field 6 up to its first ';', with the first exact "^xa" removed. Name is the second
    // ';' word of the whole line, with every "^xa" removed in any letter case.
    plu->Numb = TrimCopy(ReplaceFirst(firstText.substr(0, firstText.find(';')), "^xa", ""));
    plu->Name = TrimCopy(receipt_text::RemoveAllNoCase(Word(line, 2, ";"), "^xa"));
    const auto price = ReadDecimal(Field(line, 4));
    const auto quantity = ReadDecimal(Field(line, 3));
    if (!price || !quantity) throw EAbort("Invalid value for price or quantity");
    // Price follows the header's date, while JournalPrice keeps the figure as written.
    plu->Price = ToEuro(header, *price).ToDouble();
    plu->JournalPrice = price->ToDouble();
    plu->Quant = quantity->ToDouble();
    // A missing or unparsable tax group gives 50.
    plu->TaxGrp = ParseInt32(Field(line, 5)).value_or(50);
    Append(std::move(plu));
  });
}

void TReciept::AddDiscount(std::string_view line) {
  WithPrefix("Add discount failed: ", [&] {
    auto discount = std::make_unique<TDiscountObject>();
    discount->DiscType = DiscountTypeOf(Field(line, 3));
    const auto value = ReadDecimal(Field(line, 4));
    if (!value) throw EAbort("Invalid  discount value");
    // A percentage stays as it is; an amount off the subtotal is money like the prices it
    // reduces, so a receipt in leva gives it in euro too.
    const bool amount = discount->DiscType == 3 && Header != nullptr;
    discount->DiscValue = (amount ? ToEuro(*Header, *value) : *value).ToDouble();
    discount->JournalValue = value->ToDouble();
    Append(std::move(discount));
  });
}

void TReciept::AddPayment(std::string_view line) {
  WithPrefix("Add pay failed: ", [&] {
    const TRecieptHeader& header = RequireHeader(Field(line, 1));
    auto payment = std::make_unique<TPaymentObject>();
    const auto type = ParseInt32(Field(line, 2));
    const auto amount = ReadDecimal(Field(line, 3));
    const auto course = ReadDecimal(Field(line, 4));
    const auto change = ReadDecimal(Field(line, 7));
    payment->CurrAbr = TrimCopy(Field(line, 5));
    // The checks run after all fields are read, so the first failing check names the error.
    if (!change || !amount) throw EAbort("Invalid value for changes");
    if (!course || !amount) throw EAbort("Invalid value for pay sum or pay course");
    if (!type || *type == kNotANumber) throw EAbort("Invalid value for pay numb");
    // RefundPaymentOf supplies the sum and course stored. The Journal fields keep the raw amount,
    // change and course.
    const TRefundPayment refund =
        RefundPaymentOf(header, {*amount, *course, *change, payment->CurrAbr});
    payment->PaySum = refund.sum.ToDouble();
    payment->PayCourse = refund.course.ToDouble();
    payment->JournalSum = amount->ToDouble();
    payment->JournalChange = change->ToDouble();
    payment->JournalCourse = course->ToDouble();
    // The journal's type 0 is stored as 1.
    payment->PayType = *type + 1;
    Append(std::move(payment));
  });
}

void TReciept::AddComment(std::string_view line) {
  WithPrefix("Add comment failed: ", [&] {
    const std::string_view payload = Field(line, 2);
    // A blank payload adds no item and raises nothing.
    if (Trim(payload).empty()) return;
    auto comment = std::make_unique<TLineObject>();
    // The first ';' word of the payload decides the command.
    comment->Command = CommentCommand(Word(payload, 1, ";"));
    if (comment->Command == "QRCODE" || comment->Command == "BARCODE") {
      // Code commands take payload word 5 with "#^^xa" removed once. Other commands take word 2
      // with "^#2" removed once. A plain line keeps the payload untrimmed.
      comment->Line = TrimCopy(ReplaceFirst(Word(payload, 5, ";"), "#^^xa", ""));
    } else if (!comment->Command.empty()) {
      comment->Line = TrimCopy(ReplaceFirst(Word(payload, 2, ";"), "^#2", ""));
    } else {
      comment->Line = std::string(payload);
    }
    Append(std::move(comment));
  });
}
