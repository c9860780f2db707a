// The refund's payments against the simulated printer, which refuses to close a receipt that is
// not paid up: whatever the receipt's own figures, the refund pays exactly the printer's total.
#include <gtest/gtest.h>

#include <sstream>

#include "RefundFixture.h"
#include "platform/Cp1251.h"
#include "receipt/RecieptUnit.h"
#include "refund/RefundPlan.h"

namespace {

using platform::Cp;

// The journal's data text of a receipt: date, number, then its records.
std::string Data(const std::string& date, int number, const std::string& records) {
  const std::string no = std::to_string(number);
  return "r_fiscal," + date + "," + no + "\r\nheader,1,1,Op@DT000001-0001-000" + no + "\r\n" +
         records;
}

// The sum of the "PAID" lines of a printed receipt and its "TOTAL", in cents.
struct PaperSums {
  int64_t paid = 0;
  int64_t total = -1;
};

int64_t Cents(const std::string& money) {
  const auto point = money.find('.');
  const int64_t whole = std::stoll(money.substr(0, point));
  const int64_t cents = std::stoll(money.substr(point + 1));
  return money[0] == '-' ? whole * 100 - cents : whole * 100 + cents;
}

PaperSums SumsOf(const std::string& receipt) {
  PaperSums sums;
  std::istringstream lines(receipt);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("PAID ", 0) == 0) sums.paid += Cents(line.substr(line.rfind(' ') + 1));
    if (line.rfind("TOTAL ", 0) == 0) sums.total = Cents(line.substr(6));
  }
  return sums;
}

struct Case {
  const char* name;
  int number;
  std::string data;       // empty: the demo receipt of that number
  int64_t total;          // the printer's total, in cents
  std::string adjusted;   // the adjustment logged, empty when the receipt's figures were paid
  bool cardPaid = false;  // asks the cash-only question
};

class RefundPaymentTest : public RefundFixture {};

TEST_F(RefundPaymentTest, PaymentsEqualThePrintersTotal) {
  const std::string y2025 = "2025-06-10T10:00:00";
  const std::string y2026 = "2026-02-10T10:00:00";
  const std::vector<Case> cases = {
      {"three articles of 0.01 leva", 801,
       Data(y2025, 801,
            "plu,1,1.000,0.01,2,A1\r\nplu,1,1.000,0.01,2,A2\r\nplu,1,1.000,0.01,2,A3\r\n"
            "pt,0,0.03,1.00000,BGN,0,0.00\r\n"),
       3, "receipt 0.02, paid 0.03"},
      {"seven of 0.03 leva", 802,
       Data(y2025, 802, "plu,1,7.000,0.03,2,Bonbon\r\npt,0,0.21,1.00000,BGN,0,0.00\r\n"), 14,
       "receipt 0.11, paid 0.14"},
      {"demo 1004: 3 x 1.30 and 5.00 leva, paid 10.00 with 1.10 change", 1004, "", 454,
       "receipt 4.55, paid 4.54"},
      {"demo 1006: every discount kind", 1006, "", 612, ""},
      {"every discount kind, in leva", 803,
       Data(y2025, 803,
            "plu,1,2.000,2.50,2,Shokolad\r\nmod,1,prc,-10.00\r\nplu,1,1.000,3.00,2,Biskviti\r\n"
            "mod,1,st_prc,-5.00\r\nmod,1,st_abs,-1.00\r\npt,0,10.00,1.00000,BGN,0,-3.88\r\n"),
       313, ""},
      {"demo 1005: US dollars in 2026", 1005, "", 920, ""},
      {"US dollars in 2026, the rest in cash", 804,
       Data(y2026, 804, "plu,1,2.000,4.60,2,Magnit\r\npt,0,10.00,0.91900,USD,0,0.00\r\n"), 920,
       "receipt 0.00, paid 0.01"},
      {"US dollars and leva in 2025", 805,
       Data(y2025, 805,
            "plu,1,1.000,20.00,2,Suvenir\r\npt,0,10.00,1.80000,USD,0,0.00\r\n"
            "pt,0,2.00,1.00000,BGN,0,0.00\r\n"),
       1023, "receipt 1.02, paid 1.03"},
      {"euro on a receipt in leva", 806,
       Data(y2025, 806, "plu,1,1.000,19.56,2,Kafe\r\npt,0,10.00,1.95583,EUR,0,0.00\r\n"), 1000, ""},
      {"demo 1003: cash and card in 2026", 1003, "", 800, "", true},
      {"cash and card in 2025", 807,
       Data(y2025, 807,
            "plu,1,1.000,10.00,2,Olio\r\npt,0,4.00,1.00000,BGN,0,0.00\r\n"
            "pt,1,6.00,1.00000,BGN,0,0.00\r\n"),
       511, "receipt 3.07, paid 3.06", true},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.data.empty()) journal_->AddReceipt(c.number, "RECEIPT", c.data);
    const std::string number = std::to_string(c.number);
    const size_t logBefore = Log().size();
    Refund(number, mrNo, {mrYes});
    ExpectDone(number);
    ASSERT_FALSE(printer_->PaperRoll().empty());
    const PaperSums sums = SumsOf(printer_->PaperRoll().back());
    EXPECT_EQ(sums.total, c.total) << printer_->PaperRoll().back();
    EXPECT_EQ(sums.paid, c.total) << printer_->PaperRoll().back();
    const std::string log = Log().substr(logBefore);
    if (c.adjusted.empty()) {
      EXPECT_EQ(log.find("Payment adjusted"), std::string::npos) << log;
    } else {
      EXPECT_NE(log.find("[INFO]Payment adjusted to the printer's total: " + c.adjusted + "\r\n"),
                std::string::npos)
          << log;
    }
  }
}

// The plan is worked out from the driver's own text rules: every request the refund sent is the
// one the plan holds, the payment of the rest included.
TEST_F(RefundPaymentTest, TheRefundSendsWhatThePlanSays) {
  Start();
  for (const std::string number :
       {"1001", "1002", "1003", "1004", "1005", "1006", "1007", "1008", "1009"}) {
    SCOPED_TRACE(number);
    Search(number);
    ASSERT_NE(form_->Reciept(), nullptr);
    TRefundPlan plan = PlanRefund(*form_->Reciept());
    CompletePlan(plan, 3, 0);
    std::vector<std::string> planned;
    for (const TPlanStep& step : plan.Steps)
      if (step.Kind != TPlanStepKind::Payment || step.Payment.PaidCents > 0 ||
          step.Payment.InCurrency)
        planned.push_back(step.Request);
    const size_t before = printer_->Commands().size();
    Refund(number, mrNo, {mrYes}, {{true, "5001"}});
    ExpectDone(number);
    std::vector<std::string> sent;
    const auto commands = printer_->Commands();
    const auto requests = printer_->Requests();
    for (size_t i = before; i < commands.size(); ++i)
      if (std::string("\x31\x36\x54\x91\x33\x35\x39").find(static_cast<char>(commands[i])) !=
          std::string::npos)
        sent.push_back(requests[i]);
    EXPECT_EQ(sent, planned);
  }
}

// A printer total that rounding cannot explain: the unpaid refund receipt is cancelled and
// nothing is paid out.
TEST_F(RefundPaymentTest, ATotalNobodyCanExplainCancelsTheRefund) {
  Start();
  // 4.99 where the plan has 4.90; the first state read (nothing open) is the printer's own.
  printer_->SetErrorAnswer(0x4C, "1,2,499,0", 1);
  Refund("1001", mrNo);
  ASSERT_EQ(view_.errors.size(), 1u);
  EXPECT_EQ(view_.errors[0], msgError + "\r" + msgRefundTotalMismatch);
  EXPECT_EQ(form_->LastResult(), TActionResult::arFailed);
  EXPECT_NE(form_->Reciept(), nullptr);
  EXPECT_FALSE(printer_->OpenReceipt().has_value());
  ASSERT_EQ(printer_->PaperRoll().size(), 1u);
  EXPECT_NE(printer_->PaperRoll()[0].find("CANCELLED"), std::string::npos);
  EXPECT_EQ(printer_->PaperRoll()[0].find("PAID"), std::string::npos);
  EXPECT_TRUE(LogHasInOrder(
      {"[ERROR]Do strono failed:  The printer's total 4.99 differs from the planned 4.90 by more "
       "than rounding explains (0.00); nothing was paid, the refund receipt was cancelled"}));

  // Within what rounding explains (two converted prices), the refund goes on.
  printer_->ClearFaults();
  printer_->SetErrorAnswer(0x4C, "1,2,456,0", 1);
  Refund("1004", mrNo);
  ExpectDone("1004");
}

}  // namespace
