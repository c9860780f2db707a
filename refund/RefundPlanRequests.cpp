/*
 * Builds the data of each printer request for a plan step and finds what the printer would refuse.
 * RequestOf picks a builder by step kind; each builder escapes text and formats numbers with the
 * printer's own helpers. FindProblems walks the steps in order and checks each step's fields. It
 * then measures the step's already built Request against kMaxRequestData, so Request must be
 * filled before it runs. Each problem names its item and journal line.
 */
#include "refund/RefundPlanRequests.h"

#include <cmath>

#include "printer/FrameCodec.h"
#include "printer/NumberFormat.h"
#include "printer/TextFields.h"
#include "refund/RefundPlanMoney.h"

namespace {

using printer::EscapeText;
using printer::FormatFixed;

std::string TwoLines(const std::string& text1, const std::string& text2) {
  std::string out;
  if (!text1.empty()) out += EscapeText(text1);
  // An empty first text still leaves the newline, so only a second text "x" gives "\nx".
  if (!text2.empty()) out += "\n" + EscapeText(text2);
  return out;
}

std::string SaleRequest(const TPlanSale& sale) {
  // The tax letter and price directly follow the tab. A quantity other than 1 is appended: price
  // 2.5 and quantity 0.5 give "2.50*0.500" after the letter.
  std::string out = TwoLines(sale.Numb, sale.Name) + "\t" + std::string(1, sale.TaxLetter) +
                    FormatFixed(sale.Price, 2);
  if (sale.Quantity != 1) out += "*" + FormatFixed(sale.Quantity, 3);
  return out;
}

std::string StyledRequest(const TPlanLine& line) {
  static const char* const kStyleOn[] = {"", "^#4;", "^#3;", "^#5;"};
  // A style above 3 gets no opening code, but any nonzero style gets the closing "^#2;".
  return std::string(line.Style <= 3 ? kStyleOn[line.Style] : "") + EscapeText(line.Text) +
         (line.Style != 0 ? "^#2;" : "");
}

std::string SubtotalRequest(double value, bool absolute) {
  std::string out = "10";
  // A zero value sends just "10". Otherwise ";" marks an amount and "," a percentage.
  if (value != 0) out += (absolute ? ";" : ",") + FormatFixed(value, 2);
  return out;
}

std::string PaymentRequest(const TPlanPayment& p) {
  // Sends SentCents, the amount the plan worked out, rather than the receipt's PaySum. Amounts of
  // zero or more get a plus sign.
  const double amount = static_cast<double>(p.SentCents) / 100;
  std::string out =
      "\t" + std::string(1, p.Letter) + (amount >= 0 ? "+" : "") + FormatFixed(amount, 2);
  if (!p.InCurrency) return out;
  // A negative course sends ",L" with no rate or currency. A course of practically zero sends
  // neither a rate nor a currency.
  if (p.PayCourse < 0) return out + ",L";
  if (std::fabs(p.PayCourse) > 0.000001)
    out += "," + printer::FormatRate(p.PayCourse) + "," + printer::TrimText(p.CurrAbr);
  return out;
}

std::string ClientRequest(const TClientData& c) {
  std::string out = c.Bulstat + "\t" + c.Text10 + "\t" + EscapeText(c.Customer) + "\t" +
                    EscapeText(c.FirmName) + "\t" + c.Text2;
  // The address follows the town on a new line within the same field, or takes that field itself
  // when there is no town.
  if (!c.Town.empty()) {
    out += "\t" + EscapeText(c.Town);
    if (!c.Address.empty()) out += "\n" + EscapeText(c.Address);
  } else if (!c.Address.empty()) {
    out += "\t" + EscapeText(c.Address);
  }
  return out;
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// How the problem texts name an item: what it is and where the journal has it.
std::string ItemName(const TPlanStep& step) {
  std::string name;
  switch (step.Kind) {
    case TPlanStepKind::Sale:
      name = "Article " + Quoted(step.Sale.Numb);
      break;
    case TPlanStepKind::Text:
    case TPlanStepKind::StyledText:
      name = "Text line " + Quoted(step.Line.Text);
      break;
    case TPlanStepKind::Barcode:
      name = "Code " + Quoted(step.Line.Text);
      break;
    case TPlanStepKind::DiscountLastPlu:
    case TPlanStepKind::SubtotalPercent:
    case TPlanStepKind::SubtotalAmount:
      name = "Discount " + FormatFixed(step.Discount.Value, 2);
      break;
    case TPlanStepKind::Payment:
      name = "Payment " + FormatFixed(step.Payment.PaySum, 2) +
             (step.Payment.CurrAbr.empty() ? "" : " " + step.Payment.CurrAbr);
      break;
    case TPlanStepKind::ClientData:
      // Returns at once, so the customer block's name never gets the journal line suffix.
      return "Customer block " + Quoted(step.Client.FirmName);
  }
  // ItemIndex is 0-based and is shown 1-based; a negative index adds nothing.
  if (step.ItemIndex >= 0) name += " (journal line " + std::to_string(step.ItemIndex + 1) + ")";
  return name;
}

// What the printer refuses of the step's own fields, empty when nothing.
std::string FieldProblem(const TPlanStep& step, bool articleBefore) {
  using namespace refund_money;
  switch (step.Kind) {
    case TPlanStepKind::Sale:
      if (step.Sale.TaxGrp < 1 || step.Sale.TaxGrp > 8)
        return "tax group " + std::to_string(step.Sale.TaxGrp) + " is none of the groups 1 to 8";
      // Checks that both values parse and that their product in cents fits below kMaxUnits before
      // the later dereference.
      if (!CentsOf(step.Sale.Price) || !MilliOf(step.Sale.Quantity) ||
          !ArticleValue(*CentsOf(step.Sale.Price), *MilliOf(step.Sale.Quantity)))
        return "price or quantity beyond what the printer takes";
      // Reached only when the quantity parsed; a zero or negative quantity is refused.
      if (*MilliOf(step.Sale.Quantity) <= 0)
        return "quantity " + FormatFixed(step.Sale.Quantity, 3) + " is not above zero";
      return "";
    case TPlanStepKind::DiscountLastPlu:
      // articleBefore turns true once any Sale comes earlier among the steps.
      if (!articleBefore) return "a discount on the last article before any article";
      [[fallthrough]];
    case TPlanStepKind::SubtotalPercent:
    case TPlanStepKind::SubtotalAmount:
      if (!CentsOf(step.Discount.Value)) return "value beyond what the printer takes";
      return "";
    case TPlanStepKind::Payment:
      if (std::string("CDIJKLMNPQR").find(step.Payment.Letter) == std::string::npos)
        return "payment letter the printer refuses";
      if (!CentsOf(step.Payment.PaySum)) return "amount beyond what the printer takes";
      return "";
    case TPlanStepKind::ClientData:
      if (printer::IsBlank(step.Client.Bulstat)) return "the customer's EIK is missing";
      return "";
    default:
      return "";
  }
}

std::string SizeProblem(std::size_t bytes) {
  return "its request is " + std::to_string(bytes) + " bytes, over the printer's limit of " +
         std::to_string(printer::kMaxRequestData);
}

}  // namespace

std::string RequestOf(const TPlanStep& step) {
  switch (step.Kind) {
    case TPlanStepKind::Sale:
      return SaleRequest(step.Sale);
    case TPlanStepKind::Text:
      return EscapeText(step.Line.Text);
    case TPlanStepKind::StyledText:
      return StyledRequest(step.Line);
    case TPlanStepKind::Barcode:
      return std::to_string(step.Line.BarcodeType) + "," + step.Line.Text;
    case TPlanStepKind::DiscountLastPlu:
      return (step.Discount.Absolute ? "A," : "P,") + FormatFixed(step.Discount.Value, 2);
    case TPlanStepKind::SubtotalPercent:
      return SubtotalRequest(step.Discount.Value, false);
    case TPlanStepKind::SubtotalAmount:
      return SubtotalRequest(step.Discount.Value, true);
    case TPlanStepKind::Payment:
      return PaymentRequest(step.Payment);
    case TPlanStepKind::ClientData:
      return ClientRequest(step.Client);
  }
  return "";
}

std::string OpenRequestOf(const TRecieptHeader& header) {
  return header.OperName + "," + header.UniqueSellNo + ",S," + header.FMIN + ",R," +
         std::to_string(header.RecieptNo);
}

void FindProblems(TRefundPlan& plan) {
  plan.Problems.clear();
  // -1 marks a problem that belongs to no journal line.
  if (plan.OpenRequestBytes > printer::kMaxRequestData)
    plan.Problems.push_back(
        {-1, "The refund receipt's references: " + SizeProblem(plan.OpenRequestBytes)});
  bool articleBefore = false;
  for (const TPlanStep& step : plan.Steps) {
    std::string problem = FieldProblem(step, articleBefore);
    // A code the printer refuses is left out and the refund goes on without it.
    const bool optional = step.Kind == TPlanStepKind::Barcode;
    // The size is checked only when the fields pass, so a step gets at most one problem. A barcode
    // is never checked for size.
    if (problem.empty() && !optional && step.Request.size() > printer::kMaxRequestData)
      problem = SizeProblem(step.Request.size());
    if (!problem.empty())
      plan.Problems.push_back({step.ItemIndex, ItemName(step) + ": " + problem});
    // Updated after the step's own check, so a discount on the last article sees only earlier
    // sales.
    articleBefore = articleBefore || step.Kind == TPlanStepKind::Sale;
  }
  // The printer rounds every refund on its own: after refunds of parts that each came out a
  // cent high, what is left of a receipt can come to less than nothing.
  if (plan.TotalCents < 0)
    plan.Problems.push_back({-1, "The refund's total " + refund_money::MoneyText(plan.TotalCents) +
                                     " is below zero: the earlier refunds of parts of the "
                                     "receipt paid back that much more than its rest"});
}
