// What the operator is shown as paid back: nothing once the receipt is used up (with every
// earlier refund and their total, and the repeat as a command of its own), a payment in another
// currency as it is paid out, and why a receipt in leva refunds another total than its own.
#include <gtest/gtest.h>

#include "DemoReciept.h"
#include "RefundFixture.h"
#include "base/PreviewTexts.h"
#include "base/StrResUnit.h"
#include "platform/Cp1251.h"
#include "refund/RefundPayout.h"
#include "refund/RefundPlan.h"

namespace {

using platform::Cp;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class PaidBackTest : public RefundFixture {
 protected:
  // The refund receipt's number that the success box names.
  std::string RefundNo() const {
    const std::string label = msgRefundReceiptNo + ": ";
    if (view_.infos.empty()) return "";
    const std::string& info = view_.infos.back();
    const size_t at = info.find(label);
    if (at == std::string::npos) return "";
    return info.substr(at + label.size(), info.find('\r', at) - at - label.size());
  }

  size_t Fiscal() const {
    size_t n = 0;
    for (const std::string& r : printer_->PaperRoll()) n += Has(r, "FISCAL RECEIPT");
    return n;
  }
};

// One run of the demo (register in memory): refunded, searched again, it has nothing to pay.
TEST_F(PaidBackTest, AUsedUpReceiptPaysNothingAndOnlyTheRepeatCommandRefundsItAgain) {
  TStartOptions options;
  options.Demo = true;
  Start(options);
  Refund("1001", mrNo);
  ExpectDone("1001");
  const std::string first = RefundNo();
  ASSERT_FALSE(first.empty());

  Search("1001");
  const TRefundPreview& p = view_.preview;
  EXPECT_EQ(p.Refusal, msgNothingToRefund + ": " + msgRefundedInFull);
  EXPECT_EQ(p.PayBack, msgPreviewPayBack + ": 0.00 EUR");
  EXPECT_TRUE(p.Lines.empty());
  EXPECT_FALSE(p.RefundAllowed);
  EXPECT_TRUE(p.RepeatAllowed);
  EXPECT_FALSE(view_.refundEnabled);
  EXPECT_TRUE(Has(p.Earlier, msgRefundNoShort + " " + first + ", 20")) << p.Earlier;
  EXPECT_TRUE(Has(p.Earlier, ", 4.90 EUR\r" + msgRefundedTotal + ": 4.90 EUR")) << p.Earlier;

  // The repeat shows the earlier refunds and asks with No as the default; No prints nothing.
  const size_t printed = Fiscal();
  view_.confirmAnswers = {mrNo};
  form_->RepeatRefundClick();
  EXPECT_EQ(form_->LastResult(), TActionResult::arStopped);
  ASSERT_EQ(view_.defaultNoQuestions.size(), 1u);
  EXPECT_TRUE(Has(view_.defaultNoQuestions[0], msgRefundNoShort + " " + first)) << first;
  EXPECT_TRUE(Has(view_.defaultNoQuestions[0], msgRefundedTotal + ": 4.90 EUR"));
  EXPECT_EQ(Fiscal(), printed);

  // Yes: the run does not ask again, and prints the repeat once.
  view_.infos.clear();
  view_.defaultNoQuestions.clear();
  view_.confirmAnswers = {mrYes};
  view_.choiceAnswers = {mrNo};
  form_->RepeatRefundClick();
  ExpectDone("1001");
  EXPECT_EQ(view_.defaultNoQuestions.size(), 1u);
  EXPECT_EQ(Fiscal(), printed + 1);

  Search("1001");
  EXPECT_TRUE(Has(view_.preview.Earlier, msgRefundNoShort + " " + RefundNo()));
  EXPECT_TRUE(Has(view_.preview.Earlier, msgRefundedTotal + ": 9.80 EUR")) << view_.preview.Earlier;
  EXPECT_FALSE(view_.refundEnabled);
}

TEST_F(PaidBackTest, TheRepeatCommandIsRefusedUnlessTheReceiptIsUsedUp) {
  Start();
  form_->RepeatRefundClick();  // nothing searched
  Search("1001");              // never refunded
  form_->RepeatRefundClick();
  ASSERT_TRUE(form_->ArticlesChosen({{1, 1000}}));
  view_.choiceAnswers = {mrNo};
  form_->OKbtnClick();  // one of the two loaves: something is left
  Search("1001");
  form_->RepeatRefundClick();
  EXPECT_EQ(view_.errors, (std::vector<std::string>{msgError + "\r" + msgRepeatNoReceipt,
                                                    msgError + "\r" + msgRepeatNotRefunded,
                                                    msgError + "\r" + msgRepeatSomethingLeft}));
  EXPECT_TRUE(view_.defaultNoQuestions.empty());
  EXPECT_EQ(view_.infos.size(), 1u);  // the one refund
}

// Each receipt's preview and refund say what leaves the till and how.
TEST_F(PaidBackTest, ThePreviewAndTheSuccessBoxSayHowItIsPaidOut) {
  Start();
  const std::string usd = "10.00 USD (" + msgCourse + " 0.92000 = 9.20 EUR)";
  const struct {
    const char* number;
    std::string TRefundPreview::*field;
    std::string expected;  // found in the field
  } cases[] = {
      {"1005", &TRefundPreview::PayBack, msgPreviewPayBack + ": " + usd},
      {"1002", &TRefundPreview::Payments, msgPaidByCard + " 24.90 EUR, " + msgPaidBackInCash},
      {"1003", &TRefundPreview::Payments, msgPaidByCard + " 5.00 EUR, " + msgPaidBackInCash},
      {"1004", &TRefundPreview::Leva,
       "8.90" + Cp(" лв") + " = 4.55 EUR, " + msgRefundTotal +
           " 4.54 EUR: " + msgEachPriceConverted},
      {"1001", &TRefundPreview::Payments, ""},
  };
  for (const auto& c : cases) {
    Search(c.number);
    const std::string& text = view_.preview.*(c.field);
    if (c.expected.empty())
      EXPECT_EQ(text, "") << c.number;
    else
      EXPECT_TRUE(Has(text, c.expected)) << c.number << ": " << text;
  }
  // 1003: one of its two payments was by card.
  Search("1003");
  EXPECT_EQ(view_.preview.Payments.find('\r'), std::string::npos);

  Refund("1005", mrNo);
  ExpectDone("1005");
  EXPECT_TRUE(Has(view_.infos[0], msgPaidBack + ": " + usd)) << view_.infos[0];
}

// The payout follows the printer: one that takes no currency pays the dollars' value in euro.
TEST(Payout, PerCurrencyAsThePrinterPays) {
  TRefundPlan plan = PlanRefund(DemoReciept(1005));
  EXPECT_EQ(PayoutOf(plan), (std::vector<TPayout>{{"USD", 1000, 0.92, 920}}));
  CompletePlan(plan, 0, 0);
  EXPECT_EQ(PayoutOf(plan), (std::vector<TPayout>{{"EUR", 920, 0, 920}}));
  EXPECT_EQ(PayoutText(PayoutOf(plan)), "9.20 EUR");
  EXPECT_EQ(PayoutText({{"USD", 500, 0.92, 460}, {"EUR", 150, 0, 150}}),
            "5.00 USD (" + msgCourse + " 0.92000 = 4.60 EUR) + 1.50 EUR");
  EXPECT_EQ(PayoutText({}), "0.00 EUR");
}

}  // namespace
