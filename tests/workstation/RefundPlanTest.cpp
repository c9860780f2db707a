// The refund plan from the receipt alone: steps, sums, payments, problems and its text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "DemoReciept.h"
#include "devsim/JournalReceipts.h"
#include "platform/Cp1251.h"
#include "receipt/RecieptUnit.h"
#include "refund/RefundPlan.h"
#include "refund/RefundPlanText.h"

namespace {

using platform::Cp;

TReciept Parsed(const std::string& records, const std::string& date = "2025-06-10T10:00:00") {
  TReciept reciept;
  reciept.LoadFromText("r_fiscal," + date + ",77\nheader,1,1,Op@DT000001-0001-0000077\n" + records);
  reciept.Header->FMIN = "50123456";
  return reciept;
}

std::vector<const TPlanStep*> Payments(const TRefundPlan& plan) {
  std::vector<const TPlanStep*> out;
  for (const TPlanStep& step : plan.Steps)
    if (step.Kind == TPlanStepKind::Payment) out.push_back(&step);
  return out;
}

// The receipts of the fault report: each article converted on its own gives a total the
// receipt's converted payment does not match; the plan pays the total.
TEST(RefundPlanTest, TheTotalIsTheSumOfConvertedArticlesAndIsWhatIsPaidBack) {
  struct Case {
    const char* records;
    int64_t total;
    int64_t levaTotal;
    int64_t receiptPayment;  // the receipt's converted payment
    int64_t tolerance;
  };
  const Case cases[] = {
      {"plu,1,1.000,0.01,2,A\nplu,1,1.000,0.01,2,B\nplu,1,1.000,0.01,2,C\n"
       "pt,0,0.03,1.00000,BGN,0,0.00",
       3, 3, 2, 3},
      {"plu,1,3.000,1.30,2,A\nplu,1,1.000,5.00,2,B\npt,0,10.00,1.00000,BGN,0,-1.10", 454, 890, 455,
       2},
      {"plu,1,7.000,0.03,2,A\npt,0,0.21,1.00000,BGN,0,0.00", 14, 21, 11, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    const TRefundPlan plan = PlanRefund(Parsed(c.records));
    EXPECT_TRUE(plan.InLeva);
    EXPECT_EQ(plan.LevaPerEuro, 1.95583);
    EXPECT_EQ(plan.TotalCents, c.total);
    EXPECT_EQ(plan.LevaTotalCents, c.levaTotal);
    EXPECT_EQ(plan.PaidBackCents, c.total);
    EXPECT_EQ(plan.ToleranceCents, c.tolerance);
    const auto payments = Payments(plan);
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_TRUE(payments[0]->Payment.FinalCash);
    EXPECT_EQ(std::llround(payments[0]->Payment.PaySum * 100), c.receiptPayment);
    EXPECT_EQ(payments[0]->Payment.PaidCents, c.total);
    EXPECT_TRUE(plan.Problems.empty());
  }
}

TEST(RefundPlanTest, DiscountsAsThePrinterRoundsThem) {
  const TRefundPlan plan = PlanRefund(DemoReciept(1006));
  std::vector<std::pair<TPlanStepKind, int64_t>> money;
  for (const TPlanStep& step : plan.Steps)
    if (step.Kind != TPlanStepKind::Payment) money.emplace_back(step.Kind, step.AmountCents);
  EXPECT_EQ(money, (std::vector<std::pair<TPlanStepKind, int64_t>>{
                       {TPlanStepKind::Sale, 500},
                       {TPlanStepKind::DiscountLastPlu, -50},
                       {TPlanStepKind::Sale, 300},
                       {TPlanStepKind::SubtotalPercent, -38},  // -5% of 7.50, half away from zero
                       {TPlanStepKind::SubtotalAmount, -100}}));
  EXPECT_EQ(plan.TotalCents, 612);
  EXPECT_EQ(plan.ToleranceCents, 2);  // the two percentages; nothing was converted
  EXPECT_EQ(plan.Steps[3].Request, "10,-5.00");
  EXPECT_EQ(plan.Steps[4].Request, "10;-1.00");
  EXPECT_EQ(plan.Steps[1].Request, "P,-10.00");
}

TEST(RefundPlanTest, PaymentsInCurrencyAndTheRestInCash) {
  // Dollars only: they go with their course, and a cash payment is added for any rest.
  TRefundPlan plan = PlanRefund(DemoReciept(1005));
  auto payments = Payments(plan);
  ASSERT_EQ(payments.size(), 2u);
  EXPECT_TRUE(payments[0]->Payment.InCurrency);
  EXPECT_EQ(payments[0]->Request, "\tP+10.00,0.92,USD");
  EXPECT_EQ(payments[0]->Payment.PaidCents, 920);
  EXPECT_TRUE(payments[1]->Payment.Added);
  EXPECT_TRUE(payments[1]->Payment.FinalCash);
  EXPECT_EQ(payments[1]->Payment.PaidCents, 0);

  // A printer without currencies takes them as its own money: the one payment pays the total.
  CompletePlan(plan, 0, 0);
  payments = Payments(plan);
  ASSERT_EQ(payments.size(), 1u);
  EXPECT_FALSE(payments[0]->Payment.InCurrency);
  EXPECT_TRUE(payments[0]->Payment.FinalCash);
  EXPECT_EQ(payments[0]->Request, "\tP+9.20");

  // Cash before a currency: the cash, which settles the rest, goes last.
  plan =
      PlanRefund(Parsed("plu,1,1.000,9.60,2,A\npt,0,5.00,1.00000,EUR,0,0.00\n"
                        "pt,0,5.00,0.92000,USD,0,0.00",
                        "2026-03-01T10:00:00"));
  payments = Payments(plan);
  ASSERT_EQ(payments.size(), 2u);
  EXPECT_EQ(payments[0]->Payment.CurrAbr, "USD");
  EXPECT_TRUE(payments[1]->Payment.FinalCash);
  EXPECT_EQ(payments[1]->Payment.PaidCents, 500);  // 9.60 less 5.00 x 0.92

  // A card that, converted, pays more than the converted articles: never more than is due.
  plan =
      PlanRefund(Parsed("plu,1,20.000,1.30,2,A\npt,1,26.00,1.00000,BGN,0,0.00\n"
                        "pt,0,10.00,1.00000,BGN,0,-10.00"));
  payments = Payments(plan);
  ASSERT_EQ(payments.size(), 2u);
  EXPECT_EQ(plan.TotalCents, 1320);                 // 20 x 0.66
  EXPECT_EQ(payments[0]->Payment.PaidCents, 1320);  // not 13.29
  EXPECT_EQ(payments[1]->Payment.PaidCents, 0);     // left out
  EXPECT_EQ(plan.PaidBackCents, 1320);
}

TEST(RefundPlanTest, ProblemsNameTheItemThePrinterWouldRefuse) {
  const TRefundPlan plan = PlanRefund(
      Parsed("mod,1,prc,-5.00\nplu,1,1.000,1.00,50,NoGroup\nplu,1,0.0001,1.00,2,NoQuantity\n"
             "cmt,^#6^x2c;6;2;0;" +
             std::string(300, 'q') + "#^^xa;\npt,0,5.00,1.00000,BGN,0,0.00"));
  std::vector<std::string> texts;
  for (const TPlanProblem& p : plan.Problems) texts.push_back(p.Text);
  // A code too long for the printer is not among them: the refund goes on without it.
  ASSERT_EQ(texts.size(), 3u) << ::testing::PrintToString(texts);
  EXPECT_EQ(texts[0],
            "Discount -5.00 (journal line 3): a discount on the last article before any article");
  EXPECT_EQ(texts[1],
            "Article \"NoGroup\" (journal line 4): tax group 50 is none of the groups 1 to 8");
  EXPECT_EQ(texts[2], "Article \"NoQuantity\" (journal line 5): quantity 0.000 is not above zero");
  EXPECT_EQ(plan.Problems[1].ItemIndex, 3);

  // The request limit counts the escaped text: 73 commas are 365 bytes.
  TReciept wide = Parsed("plu,1,1.000,1.00,2,A\npt,0,1.00,1.00000,BGN,0,0.00");
  auto line = std::make_unique<TLineObject>();
  line->Line = std::string(73, ',');
  line->Index = 9;
  wide.Items.Append(std::move(line));
  const TRefundPlan escaped = PlanRefund(wide);
  ASSERT_EQ(escaped.Problems.size(), 1u);
  EXPECT_EQ(escaped.Problems[0].Text,
            "Text line \"" + std::string(73, ',') +
                "\" (journal line 10): its request is 365 bytes, over the printer's limit of 219");
  EXPECT_EQ(escaped.Problems[0].ItemIndex, 9);
}

TEST(RefundPlanTest, AnInvoiceWithoutTheCustomersEikCannotBePrinted) {
  TReciept invoice = DemoReciept(1009);
  EXPECT_TRUE(PlanRefund(invoice).Problems.empty());
  EXPECT_EQ(PlanRefund(invoice).Steps.back().Kind, TPlanStepKind::ClientData);
  invoice.Header->ClientData.Bulstat = " ";
  const TRefundPlan plan = PlanRefund(invoice);
  ASSERT_EQ(plan.Problems.size(), 1u);
  EXPECT_EQ(plan.Problems[0].Text,
            "Customer block \"" + Cp("Демо Търговия ЕООД") + "\": the customer's EIK is missing");
}

TEST(RefundPlanTest, TheTextShowsEuroFiguresAndForALevaReceiptTheLevaAndTheRate) {
  const std::string text = RefundPlanText(PlanRefund(DemoReciept(1004)));
  for (const std::string& expected : std::vector<std::string>{
           "  3.000 x 0.66                1.98 " + Cp("Б") + "\r\n",
           "  leva: 3.000 x 1.30 = 3.90 BGN\r\n",
           "cash                        4.54 EUR (receipt 4.55)\r\n",
           "TOTAL                       4.54 EUR\r\n",
           "paid back in cash: 4.54 EUR\r\n",
           "converted from leva at 1.95583 BGN = 1 EUR; receipt total 8.90 BGN\r\n",
       })
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  const std::string euro = RefundPlanText(PlanRefund(DemoReciept(1001)));
  EXPECT_NE(euro.find("paid back in cash: 4.90 EUR\r\n"), std::string::npos) << euro;
  EXPECT_EQ(euro.find("leva"), std::string::npos);
}

}  // namespace
