#include "receipt/PaymentFigures.h"

#include <cmath>

#include "receipt/EuroConversion.h"
#include "receipt/RecieptUnit.h"
#include "receipt/TextWords.h"

namespace {

enum class PaymentKind {
  kOwn,      // the receipt's own currency: leva before the euro, euro after
  kEuro,     // euro on a receipt in leva
  kForeign,  // any other currency, with a course
};

bool IsOne(double value) {
  return std::fabs(value - 1) <= 1e-6;
}

PaymentKind KindOf(bool inLeva, const TJournalPayment& p) {
  using receipt_text::SameText;
  const std::string_view currency = receipt_text::Trim(p.currency);
  const bool withCourse = p.course.ToDouble() > 1e-6;
  if (SameText(currency, "EUR")) return inLeva ? PaymentKind::kEuro : PaymentKind::kOwn;
  if (currency.empty() || SameText(currency, "BGN") || !withCourse) return PaymentKind::kOwn;
  // Before the euro every other currency is foreign; after it a course of one is the own money
  // under another name.
  if (inLeva || !IsOne(p.course.ToDouble())) return PaymentKind::kForeign;
  return PaymentKind::kOwn;
}

}  // namespace

TRefundPayment RefundPaymentOf(const TRecieptHeader& header, const TJournalPayment& p) {
  const bool inLeva = IsInLeva(header);
  TRefundPayment out{p.amount, p.course};
  DecimalNumber change = p.change;
  switch (KindOf(inLeva, p)) {
    case PaymentKind::kOwn:
      out.sum = ToEuro(header, p.amount);
      change = ToEuro(header, p.change);
      break;
    case PaymentKind::kEuro:
      out.course = DecimalNumber::FromUnits(1, 0);
      change = LevaToEuro(p.change);
      break;
    case PaymentKind::kForeign:
      change = DivideRounded(p.change, p.course, 2);
      if (inLeva) out.course = LevaCourseToEuro(p.course);
      break;
  }
  // The journal writes change as a negative figure; the payment is kept net of it, in exact
  // cents so that 10.23 - 1.79 is 8.44 and not a neighbour of it.
  if (change.IsNegative()) {
    const DecimalNumber net = Subtract(out.sum, Abs(change));
    if (net.IsPositive()) out.sum = net;
  }
  return out;
}
