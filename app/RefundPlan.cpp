/*
 * Turns a searched receipt into a TRefundPlan: a list of steps, each item the printer can replay,
 * with its amount, running totals and the request to send. TPlanBuilder walks the items once in
 * journal order; Push is the only place the totals grow, so each step's totals include itself.
 * Discounts read the last sale or the running total kept by the builder. CompletePlan later fixes
 * the currency mode and the credit note number, then arranges the payments and checks for problems
 * again.
 */
#include "app/RefundPlan.h"

#include "app/LetterMappings.h"
#include "app/RefundPlanMoney.h"
#include "app/RefundPlanPayments.h"
#include "app/RefundPlanRequests.h"
#include "app/TextUtil.h"
#include "receipt/EuroConversion.h"

namespace {

using namespace refund_money;

// Walks the receipt's items in journal order and keeps the printer's running sums, in euro and,
// for a receipt in leva, in leva as the receipt itself had them.
class TPlanBuilder {
 public:
  explicit TPlanBuilder(const TReciept& reciept) : reciept_(reciept) {}

  TRefundPlan Build() {
    const TRecieptHeader& header = *reciept_.Header;
    plan_.InLeva = IsInLeva(header);
    // Only a receipt in leva keeps leva figures; otherwise the rate is 0.
    plan_.LevaPerEuro = plan_.InLeva ? LevaPerEuroFixedRate : 0;
    plan_.OpenRequestBytes = OpenRequestOf(header).size();
    for (const auto& item : reciept_.Items) Add(*item);
    if (header.InvoiceNo >= 1) AddClient(header.ClientData);
    plan_.TotalCents = total_;
    plan_.LevaTotalCents = levaTotal_;
    ArrangePayments(plan_, true);
    FindProblems(plan_);
    return std::move(plan_);
  }

 private:
  void Add(const TBaseObject& item) {
    // Items of other types add no step.
    if (const auto* plu = dynamic_cast<const TPluObject*>(&item))
      AddSale(*plu);
    else if (const auto* line = dynamic_cast<const TLineObject*>(&item))
      AddLine(*line);
    else if (const auto* discount = dynamic_cast<const TDiscountObject*>(&item))
      AddDiscount(*discount);
    else if (const auto* payment = dynamic_cast<const TPaymentObject*>(&item))
      AddPayment(*payment);
  }

  void AddSale(const TPluObject& plu) {
    TPlanStep step = StepOf(TPlanStepKind::Sale, plu);
    step.Sale = {plu.Numb,  plu.Name,  plu.TaxGrp,      TaxGroupLetter(plu.TaxGrp),
                 plu.Price, plu.Quant, plu.JournalPrice};
    // A value that does not parse counts as 0, so a broken item adds a zero step and does not stop
    // the plan.
    const int64_t quantity = MilliOf(plu.Quant).value_or(0);
    step.AmountCents = ArticleValue(CentsOf(plu.Price).value_or(0), quantity).value_or(0);
    // Kept for a later discount on the last sale.
    lastSale_ = step.AmountCents;
    if (plan_.InLeva) {
      step.LevaAmountCents =
          ArticleValue(CentsOf(plu.JournalPrice).value_or(0), quantity).value_or(0);
      levaLastSale_ = step.LevaAmountCents;
      ++plan_.ToleranceCents;  // its price was converted
    }
    Push(std::move(step));
  }

  void AddLine(const TLineObject& line) {
    const std::string command = LowerAscii(TrimText(line.Command));
    TPlanStep step = StepOf(TPlanStepKind::Text, line);
    step.Line = {line.Line, line.Command, 0, 0};
    // An empty command stays a plain Text step; the three styles map to 2, 1 and 3.
    if (command == "dbwidth" || command == "dbstrike" || command == "bold") {
      step.Kind = TPlanStepKind::StyledText;
      step.Line.Style = command == "dbwidth" ? 2 : command == "dbstrike" ? 1 : 3;
    } else if (command == "barcode" || command == "qrcode") {
      step.Kind = TPlanStepKind::Barcode;
      step.Line.BarcodeType = command == "qrcode" ? 6 : 4;
    } else if (!command.empty()) {
      return;  // a line the printer has no command for is not sent
    }
    Push(std::move(step));
  }

  void AddDiscount(const TDiscountObject& discount) {
    TPlanStep step = StepOf(TPlanStepKind::DiscountLastPlu, discount);
    step.Discount = {discount.DiscType, discount.DiscValue, discount.JournalValue};
    const int64_t value = CentsOf(discount.DiscValue).value_or(0);
    // Type 1 is a percentage of the last sale, 2 a percentage of the running total (becoming
    // SubtotalPercent), 3 a fixed amount whose leva figure is the journal's; each computed figure
    // adds one cent to ToleranceCents.
    switch (discount.DiscType) {
      case 1:
        step.AmountCents = PercentOf(lastSale_, value).value_or(0);
        step.LevaAmountCents = PercentOf(levaLastSale_, value).value_or(0);
        ++plan_.ToleranceCents;
        break;
      case 2:
        step.Kind = TPlanStepKind::SubtotalPercent;
        step.AmountCents = PercentOf(total_, value).value_or(0);
        step.LevaAmountCents = PercentOf(levaTotal_, value).value_or(0);
        ++plan_.ToleranceCents;
        break;
      case 3:
        step.Kind = TPlanStepKind::SubtotalAmount;
        step.AmountCents = value;
        step.LevaAmountCents = CentsOf(discount.JournalValue).value_or(0);
        if (plan_.InLeva) ++plan_.ToleranceCents;
        break;
      default:
        return;  // no discount the printer knows
    }
    // A receipt in euro carries no leva figure, even when type 3 copied one from the journal.
    if (!plan_.InLeva) step.LevaAmountCents = 0;
    Push(std::move(step));
  }

  void AddPayment(const TPaymentObject& payment) {
    TPlanStep step = StepOf(TPlanStepKind::Payment, payment);
    TPlanPayment& p = step.Payment;
    p.PayType = payment.PayType;
    p.Letter = PayTypeLetter(1);  // every payment of a refund is paid back in cash
    p.PaySum = payment.PaySum;
    p.PayCourse = payment.PayCourse;
    p.CurrAbr = payment.CurrAbr;
    p.JournalSum = payment.JournalSum;
    p.JournalChange = payment.JournalChange;
    p.JournalCourse = payment.JournalCourse;
    Push(std::move(step));
  }

  // Added after all items and only for an invoice; it has no item index and no amount.
  void AddClient(const TClientData& client) {
    TPlanStep step;
    step.Kind = TPlanStepKind::ClientData;
    step.Client = client;
    Push(std::move(step));
  }

  static TPlanStep StepOf(TPlanStepKind kind, const TBaseObject& item) {
    TPlanStep step;
    step.Kind = kind;
    step.ItemIndex = item.Index;
    return step;
  }

  // Each step stores the totals after its own amount: a sale of 250 cents then a discount of -25
  // gives totals 250 and 225.
  void Push(TPlanStep step) {
    total_ += step.AmountCents;
    levaTotal_ += step.LevaAmountCents;
    step.TotalCents = total_;
    step.LevaTotalCents = levaTotal_;
    // The request is made after the totals are set, so it can use them.
    step.Request = RequestOf(step);
    plan_.Steps.push_back(std::move(step));
  }

  const TReciept& reciept_;
  TRefundPlan plan_;
  int64_t total_ = 0;
  int64_t levaTotal_ = 0;
  int64_t lastSale_ = 0;
  int64_t levaLastSale_ = 0;
};

}  // namespace

TRefundPlan PlanRefund(const TReciept& reciept) {
  // A receipt without a header gives an empty default plan.
  if (!reciept.Header) return {};
  return TPlanBuilder(reciept).Build();
}

void CompletePlan(TRefundPlan& plan, int32_t currencyMode, int64_t creditNoteNo) {
  plan.Completed = true;
  plan.CurrencyMode = currencyMode;
  plan.CreditNoteNo = creditNoteNo;
  ArrangePayments(plan, currencyMode > 0);
  FindProblems(plan);
}
