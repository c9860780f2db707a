/*
 * Writes the service's JSON answers: errors, a receipt lookup with its refund plan, a finished
 * refund, the refund history and a health report. Texts from the receipt, refund and register
 * layers are cp1251 and pass through U. TServiceError texts are UTF-8 already and go in as they
 * are. Money goes out as cents and as euro doubles side by side, and quantities as thousandths
 * divided down. Because the JSON type is ordered_json, each object keeps its keys in the order
 * they are set. Every answer ends in Body.
 */
#include "app/service/ResponseCodec.h"

#include <nlohmann/json.hpp>

#include "platform/Cp1251.h"
#include "receipt/RecieptUnit.h"
#include "refund/ReceiptRefunds.h"
#include "refund/RefundHistory.h"
#include "refund/RefundPlanText.h"

namespace {

using Json = nlohmann::ordered_json;

std::string U(const std::string& cp1251) {
  return platform::Cp1251ToUtf8(cp1251);
}

double Euro(int64_t cents) {
  // 1234 cents become 12.34; the exact value stays in the Cents fields set beside it.
  return static_cast<double>(cents) / 100.0;
}

double Quantity(int64_t milli) {
  // 1500 thousandths become 1.5.
  return static_cast<double>(milli) / 1000.0;
}

// The answer's body: compact, and a byte that is no UTF-8 (a device's text gone wrong) becomes
// U+FFFD instead of failing the answer.
std::string Body(const Json& out) {
  return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json OrNull(const std::string& text) {
  // An empty text becomes JSON null rather than an empty string.
  return text.empty() ? Json(nullptr) : Json(U(text));
}

// One register attempt as a row, shared by the lookup, refund and history answers; a credit note
// or refund receipt number of 0 or below shows as null.
Json AttemptRow(const refreg::RefundAttempt& a) {
  Json row;
  row["id"] = a.Id;
  row["state"] = refreg::StateName(a.State);
  row["receipt"] = a.ReceiptNo;
  row["receiptFmin"] = U(a.ReceiptFmin);
  row["reason"] = std::string(1, a.Reason);
  row["creditNote"] = a.CreditNoteNo > 0 ? Json(a.CreditNoteNo) : Json(nullptr);
  const int32_t refundReceipt = RefundReceiptNo(a);
  row["refundReceipt"] = refundReceipt > 0 ? Json(refundReceipt) : Json(nullptr);
  row["articlesTotal"] = Euro(a.ArticlesTotalCents);
  row["paidBack"] = Euro(a.PaidBackCents);
  row["paidBackCents"] = a.PaidBackCents;
  row["articles"] = a.Articles;
  row["repeat"] = a.IsRepeat;
  row["startedAt"] = a.StartedAt;
  row["endedAt"] = OrNull(a.EndedAt);
  row["printerFmin"] = U(a.PrinterFmin);
  row["printerSerial"] = U(a.PrinterSerial);
  row["host"] = U(a.Host);
  row["user"] = U(a.OsUser);
  row["note"] = OrNull(a.Note);
  return row;
}

Json PlanLines(const TRefundPlan& plan) {
  Json lines = Json::array();
  // Only sale steps and the three discount kinds are listed; any other step is skipped before its
  // amount is written.
  for (const TPlanStep& step : plan.Steps) {
    Json line;
    if (step.Kind == TPlanStepKind::Sale) {
      line["kind"] = "article";
      line["article"] = step.Article;
      line["name"] = U(step.Sale.Numb);
      line["description"] = U(step.Sale.Name);
      line["quantity"] = step.Sale.Quantity;
      line["price"] = step.Sale.Price;
      line["taxGroup"] = U(std::string(1, step.Sale.TaxLetter));
    } else if (step.Kind == TPlanStepKind::DiscountLastPlu ||
               step.Kind == TPlanStepKind::SubtotalPercent ||
               step.Kind == TPlanStepKind::SubtotalAmount) {
      line["kind"] = "discount";
      // An absolute discount and a subtotal amount have no percent, so they get null; other
      // discounts give their Value.
      line["percent"] = step.Discount.Absolute || step.Kind == TPlanStepKind::SubtotalAmount
                            ? Json(nullptr)
                            : Json(step.Discount.Value);
    } else {
      continue;
    }
    line["amount"] = Euro(step.AmountCents);
    line["amountCents"] = step.AmountCents;
    // The leva amount appears only on plans kept in leva.
    if (plan.InLeva) line["leva"] = Euro(step.LevaAmountCents);
    lines.push_back(line);
  }
  return lines;
}

// Each currency the refund pays out: {"currency", "amount", "amountCents", "course", "euro"}.
Json PayoutJson(const std::vector<TPayout>& payout) {
  Json out = Json::array();
  // A course of 0 or below becomes null.
  for (const TPayout& p : payout)
    out.push_back({{"currency", p.Currency},
                   {"amount", Euro(p.Cents)},
                   {"amountCents", p.Cents},
                   {"course", p.Course > 0 ? Json(p.Course) : Json(nullptr)},
                   {"euro", Euro(p.EuroCents)}});
  return out;
}

Json PlanJson(const TRefundPlan& plan, const std::vector<refreg::RefundAttempt>& closed) {
  Json out;
  Json articles = Json::array();
  for (const TPlanArticle& a : plan.Articles)
    articles.push_back({{"article", a.Number},
                        {"name", U(a.Numb)},
                        {"description", U(a.Name)},
                        {"sold", Quantity(a.SoldMilli)},
                        {"refundable", Quantity(a.RefundableMilli)}});
  out["articles"] = articles;
  out["lines"] = PlanLines(plan);
  out["total"] = Euro(plan.TotalCents);
  out["totalCents"] = plan.TotalCents;
  out["payBack"] = Euro(plan.PaidBackCents);
  out["payBackCents"] = plan.PaidBackCents;
  // Computed once and used for both the payout list and its text, so the two agree.
  const std::vector<TPayout> payout = PayoutOf(plan);
  out["payout"] = PayoutJson(payout);
  out["payoutText"] = U(PayoutText(payout));
  const std::string differs = ConversionNote(plan);
  out["conversionNote"] = OrNull(differs);
  Json notes = Json::array();
  for (const std::string& note : NonCashNotes(plan)) notes.push_back(U(note));
  out["nonCash"] = notes;
  // Null unless the plan is in leva; otherwise it gives the plan's rate and leva total.
  out["leva"] = plan.InLeva ? Json{{"rate", plan.LevaPerEuro}, {"total", Euro(plan.LevaTotalCents)}}
                            : Json(nullptr);
  Json problems = Json::array();
  for (const TPlanProblem& p : plan.Problems) problems.push_back(U(p.Text));
  out["problems"] = problems;
  out["text"] = U(RefundPlanText(plan, closed));
  return out;
}

}  // namespace

// Message and Detail are UTF-8 already and go in unconverted; field and recovery appear only when
// set.
std::string ErrorJson(const TServiceError& error) {
  Json out;
  out["error"] = error.Code;
  out["message"] = error.Message;
  out["detail"] = error.Detail;
  if (!error.Field.empty()) out["field"] = error.Field;
  if (!error.Recovery.empty()) out["recovery"] = error.Recovery;
  return Body(out);
}

std::string ReceiptJson(int32_t recieptNo, const TReceiptLookup& found) {
  // The lookup must hold a receipt with a header, as both are dereferenced here.
  const TRecieptHeader& header = *found.Reciept->Header;
  Json out;
  // "receipt" is the number asked for, while "receiptInData" is the number the receipt's header
  // carries; the two may differ.
  out["receipt"] = recieptNo;
  out["receiptInData"] = header.RecieptNo;
  out["fmin"] = U(header.FMIN);
  out["invoice"] = header.InvoiceNo > 0 ? Json(header.InvoiceNo) : Json(nullptr);
  out["text"] = U(found.DisplayText);
  out["refundable"] = found.Preview.RefundAllowed;
  out["refusal"] = OrNull(found.Preview.Refusal);
  out["notice"] = OrNull(found.Preview.Notice);
  out["plan"] =
      found.Refunds.Plan ? PlanJson(*found.Refunds.Plan, found.Refunds.Closed) : Json(nullptr);
  Json refunded = nullptr;
  // Only the newest closed refund, or null when there is none; the full list follows under
  // "refunds".
  if (found.Refunds.LastClosed)
    refunded = {{"at", found.Refunds.LastClosed->EndedAt},
                {"refundReceipt", RefundReceiptNo(*found.Refunds.LastClosed)},
                {"paidBack", Euro(found.Refunds.LastClosed->PaidBackCents)},
                {"register", AttemptRow(*found.Refunds.LastClosed)}};
  out["refunded"] = refunded;
  // Every closed refund of the receipt, oldest first, and what they paid back together; a
  // receipt they used up is refunded again only on an explicit repeat ("again": true).
  Json closed = Json::array();
  for (const refreg::RefundAttempt& a : found.Refunds.Closed) closed.push_back(AttemptRow(a));
  out["refunds"] = closed;
  const int64_t total = PaidBackTotal(found.Refunds.Closed);
  out["refundedTotal"] = Euro(total);
  out["refundedTotalCents"] = total;
  // Filled from the preview's RepeatAllowed flag.
  out["nothingLeft"] = found.Preview.RepeatAllowed;
  out["registerRead"] = found.Refunds.RegisterRead;
  return Body(out);
}

std::string RefundJson(const refreg::RefundAttempt& attempt,
                       const std::vector<std::string>& notices,
                       const std::vector<TPayout>& payout) {
  Json out;
  out["receipt"] = attempt.ReceiptNo;
  out["refundReceipt"] = RefundReceiptNo(attempt);
  out["creditNote"] = attempt.CreditNoteNo > 0 ? Json(attempt.CreditNoteNo) : Json(nullptr);
  out["paidBack"] = Euro(attempt.PaidBackCents);
  out["paidBackCents"] = attempt.PaidBackCents;
  // The payout the run planned, or else the one the register recorded, when it adds up to what
  // was paid back; in euro otherwise.
  const auto addsUp = [&attempt](const std::vector<TPayout>& p) {
    int64_t euro = 0;
    for (const TPayout& each : p) euro += each.EuroCents;
    return !p.empty() && euro == attempt.PaidBackCents;
  };
  const std::vector<TPayout> recorded = PayoutOfRecord(attempt.Payout);
  // Preference order: the run's payout, then the register's recorded one, then a single EUR entry
  // for the whole sum paid back.
  const std::vector<TPayout> paid =
      addsUp(payout) ? payout
      : addsUp(recorded)
          ? recorded
          : std::vector<TPayout>{{"EUR", attempt.PaidBackCents, 0, attempt.PaidBackCents}};
  out["payout"] = PayoutJson(paid);
  out["payoutText"] = U(PayoutText(paid));
  out["register"] = AttemptRow(attempt);
  Json said = Json::array();
  for (const std::string& notice : notices) said.push_back(U(notice));
  out["notices"] = said;
  return Body(out);
}

std::string HistoryJson(std::optional<int32_t> recieptNo,
                        const std::vector<refreg::RefundAttempt>& attempts) {
  Json out;
  // Null when no receipt number is given.
  out["receipt"] = recieptNo ? Json(*recieptNo) : Json(nullptr);
  Json rows = Json::array();
  for (const auto& a : attempts) rows.push_back(AttemptRow(a));
  out["refunds"] = rows;
  out["text"] = U(FormatRefundHistory(attempts));
  return Body(out);
}

std::string HealthJson(const std::string& version, const std::string& port,
                       const std::optional<TPrinterIdentity>& printer,
                       const std::string& printerState, const std::string& store) {
  Json out;
  out["version"] = version;
  out["port"] = port;
  // Null when no printer identity is known; printerState goes in unconverted, while the register
  // text goes through U.
  out["printer"] = printer ? Json{{"name", U(printer->Name)},
                                  {"serialNo", U(printer->SerialNo)},
                                  {"fmin", U(printer->Fmin)}}
                           : Json(nullptr);
  out["printerState"] = printerState;
  out["register"] = U(store);
  return Body(out);
}
