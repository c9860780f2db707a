// Refunds of part of a receipt, planned from the receipt and the earlier parts: the articles by
// number, what is left of them, and the money of each part.
#include <gtest/gtest.h>

#include <optional>

#include "DemoReciept.h"
#include "devsim/JournalReceipts.h"
#include "platform/Cp1251.h"
#include "receipt/RecieptUnit.h"
#include "refund/ReceiptRefunds.h"
#include "refund/RefundArticles.h"
#include "refund/RefundPlan.h"
#include "refund/RefundPlanText.h"

namespace {

using platform::Cp;
using Verdict = TArticleChoice::Verdict;

TReciept Parsed(const std::string& records, const std::string& head = "") {
  TReciept reciept;
  reciept.LoadFromText("r_fiscal,2026-03-01T10:00:00,77\nheader,1,1,Op@DT000001-0001-0000077\n" +
                       head + records);
  reciept.Header->FMIN = "50123456";
  return reciept;
}

// What the printer adds up for each step that changes the total: kind, request, amount.
struct Sent {
  TPlanStepKind kind;
  std::string request;
  int64_t amount;
  bool operator==(const Sent&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Sent& s) {
  return out << static_cast<int>(s.kind) << " " << s.request << " " << s.amount;
}

std::vector<Sent> Money(const TRefundPlan& plan) {
  std::vector<Sent> sent;
  for (const TPlanStep& step : plan.Steps)
    if (step.Kind != TPlanStepKind::Payment && step.Kind != TPlanStepKind::ClientData &&
        step.Kind != TPlanStepKind::Text && step.Kind != TPlanStepKind::StyledText &&
        step.Kind != TPlanStepKind::Barcode)
      sent.push_back(
          {step.Kind, step.Kind == TPlanStepKind::Sale ? "" : step.Request, step.AmountCents});
  return sent;
}

// Refunds the parts in turn; returns their plans.
std::vector<TRefundPlan> RefundInParts(const TReciept& reciept,
                                       const std::vector<TArticleQuantities>& parts) {
  const TArticleQuantities sold = SoldQuantities(ReceiptArticles(reciept));
  TEarlierRefunds earlier;
  std::vector<TRefundPlan> plans;
  for (const TArticleQuantities& part : parts) {
    plans.push_back(PlanRefund(reciept, earlier, part));
    CountRefund(earlier, sold, part, false);
  }
  return plans;
}

using K = TPlanStepKind;

// A line of the plan text: left and right in 36 columns.
std::string Columns(const std::string& left, const std::string& right) {
  return left + std::string(36 - left.size() - right.size(), ' ') + right + "\r\n";
}

TEST(PartialPlanTest, ArticlesAreNumberedInReceiptOrderWithoutVoidedLines) {
  const TRefundPlan plan = PlanRefund(DemoReciept(1008));
  ASSERT_EQ(plan.Articles.size(), 2u);
  EXPECT_EQ(plan.Articles[0].Number, 1);
  EXPECT_EQ(plan.Articles[0].Numb, Cp("Сирене краве"));
  EXPECT_EQ(plan.Articles[1].Number, 2);
  EXPECT_EQ(plan.Articles[1].Numb, Cp("Кифла с шоколад"));
  EXPECT_EQ(plan.Articles[1].SoldMilli, 1000);
  EXPECT_FALSE(plan.Partial);

  // After a refund of one of the two loaves of 1001, the text shows what is left of each.
  const TReciept r1001 = DemoReciept(1001);
  TEarlierRefunds earlier;
  CountRefund(earlier, {2000, 1000}, {1000, 0}, false);
  const std::string text = RefundPlanText(PlanRefund(r1001, earlier));
  for (const std::string& line : std::vector<std::string>{
           Columns("ARTICLES", "sold / refundable"),
           Columns("1. " + Cp("Хляб бял"), "2.000 / 1.000"),
           Columns("2. " + Cp("Мляко прясно 3%"), "1.000 / 1.000"),
           "part of the receipt: its text lines and codes are left out\r\n",
           "1. " + Cp("Хляб бял") + "\r\n", Columns("  1.000 x 1.25", "1.25 " + Cp("Б")),
           Columns("TOTAL", "3.65 EUR")})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

  CountRefund(earlier, {2000, 1000}, {1000, 1000}, false);
  const TRefundPlan nothing = PlanRefund(r1001, earlier);
  EXPECT_TRUE(nothing.Steps.empty());
  EXPECT_NE(RefundPlanText(nothing).find("nothing left to refund\r\n"), std::string::npos);
}

// Demo 1006: 2 x 2.50 less 10%, 3.00, then 5% and 1.00 off the subtotal (6.12 in all). A part
// sends each discount as its share in cents, percentages included.
TEST(PartialPlanTest, SubtotalDiscountsFallOnThePartsAndTheLastPartTakesTheirRest) {
  const auto plans = RefundInParts(DemoReciept(1006), {{2000, 0}, {0, 1000}});
  EXPECT_EQ(Money(plans[0]), (std::vector<Sent>{{K::Sale, "", 500},
                                                {K::DiscountLastPlu, "A,-0.50", -50},
                                                // 0.38 x 4.50 / 7.50
                                                {K::SubtotalAmount, "10;-0.23", -23},
                                                // 1.00 x 4.50 / 7.50
                                                {K::SubtotalAmount, "10;-0.60", -60}}));
  EXPECT_EQ(plans[0].TotalCents, 367);
  // The last part: what is left of each subtotal discount, as amounts.
  EXPECT_EQ(Money(plans[1]), (std::vector<Sent>{{K::Sale, "", 300},
                                                {K::SubtotalAmount, "10;-0.15", -15},
                                                {K::SubtotalAmount, "10;-0.40", -40}}));
  EXPECT_EQ(plans[0].TotalCents + plans[1].TotalCents, PlanRefund(DemoReciept(1006)).TotalCents);
  EXPECT_EQ(plans[1].ToleranceCents, 0);  // amounts only: the printer adds them as they are
}

TEST(PartialPlanTest, TheLastOfAnArticleTakesWhatIsLeftOfItsDiscountAndOfItsValue) {
  // 3 x 0.35 less 10% is 0.94: the discount of 0.11 goes a third (0.04), two thirds less that
  // (0.07 - 0.04) and the rest (0.11 - 0.07).
  auto plans = RefundInParts(Parsed("plu,1,3.000,0.35,2,Voda\nmod,1,prc,-10.00\n"
                                    "pt,0,0.94,1.00000,EUR,0,0.00\n"),
                             {{1000}, {1000}, {1000}});
  EXPECT_EQ(Money(plans[0]),
            (std::vector<Sent>{{K::Sale, "", 35}, {K::DiscountLastPlu, "A,-0.04", -4}}));
  EXPECT_EQ(Money(plans[1]),
            (std::vector<Sent>{{K::Sale, "", 35}, {K::DiscountLastPlu, "A,-0.03", -3}}));
  EXPECT_EQ(Money(plans[2]),
            (std::vector<Sent>{{K::Sale, "", 35}, {K::DiscountLastPlu, "A,-0.04", -4}}));
  EXPECT_EQ(plans[0].TotalCents + plans[1].TotalCents + plans[2].TotalCents, 94);

  // Half of 1.000 x 0.01 is worth a cent on its own, twice: without a discount of its own, the
  // last half takes the cent back with an amount on the article.
  plans = RefundInParts(Parsed("plu,1,1.000,0.01,2,Bonbon\npt,0,0.01,1.00000,EUR,0,0.00\n"),
                        {{500}, {500}});
  EXPECT_EQ(plans[0].TotalCents, 1);
  EXPECT_EQ(Money(plans[1]),
            (std::vector<Sent>{{K::Sale, "", 1}, {K::DiscountLastPlu, "A,-0.01", -1}}));
  EXPECT_EQ(plans[1].TotalCents, 0);
}

TEST(PartialPlanTest, SharesOfADiscountNeverAddUpToMoreThanItSoNoPartGoesBelowNothing) {
  // 5 x 0.01 less 40% is 0.03: the discount of 0.02 falls on the second and the fourth.
  const auto plans = RefundInParts(Parsed("plu,1,5.000,0.01,2,Klamer\nmod,1,prc,-40.00\n"
                                          "pt,0,0.03,1.00000,EUR,0,0.00\n"),
                                   {{1000}, {1000}, {1000}, {1000}, {1000}});
  std::vector<int64_t> totals;
  for (const TRefundPlan& plan : plans) {
    totals.push_back(plan.TotalCents);
    EXPECT_TRUE(plan.Problems.empty());
  }
  EXPECT_EQ(totals, (std::vector<int64_t>{1, 0, 1, 0, 1}));
}

// The register's figures of what earlier parts paid back decide what is left: a part that would
// pay more is capped by an amount off its subtotal, and one with less than nothing left is
// refused. (3 x 0.05 less 10%, its first two parts printed when each sent "-10 %" to a printer
// that rounds half to even and paid 0.05.)
TEST(PartialPlanTest, APartPaysAtMostWhatTheEarlierPartsLeftOfTheWhole) {
  const TReciept reciept =
      Parsed("plu,1,3.000,0.05,2,Klamer\nmod,1,st_prc,-10.00\npt,0,0.13,1.00000,EUR,0,0.00\n");
  struct Case {
    std::optional<int64_t> firstPaid, secondPaid;
    int64_t total;
    std::string cap;  // the amount off the subtotal that caps it, "" for none
  } cases[] = {
      {std::nullopt, std::nullopt, 4, ""},  // as planned: 0.04, 0.05, 0.04
      {5, 5, 3, "10;-0.01"},
      {std::nullopt, 6, 3, "10;-0.01"},
      {10, 10, -7, "10;-0.11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cap);
    TEarlierRefunds earlier;
    CountRefund(earlier, {3000}, {1000}, false, c.firstPaid);
    CountRefund(earlier, {3000}, {1000}, false, c.secondPaid);
    const TRefundPlan plan = PlanRefund(reciept, earlier, {1000});
    EXPECT_EQ(plan.TotalCents, c.total);
    EXPECT_EQ(plan.Steps[plan.Steps.size() - 2].Request == c.cap, !c.cap.empty());
    EXPECT_EQ(plan.Problems.empty(), c.total >= 0);
  }
}

TEST(PartialPlanTest, APartLeavesOutTextLinesAndCodesButKeepsTheCustomerBlock) {
  const TRefundPlan part = PlanRefund(DemoReciept(1007), {}, {1000});
  EXPECT_TRUE(part.Partial);
  for (const TPlanStep& step : part.Steps)
    EXPECT_TRUE(step.Kind == K::Sale || step.Kind == K::Payment) << static_cast<int>(step.Kind);
  EXPECT_EQ(part.TotalCents, 120);

  const TReciept invoice = Parsed(
      "plu,1,1.000,10.00,2,A\nplu,1,1.000,5.00,2,B\n"
      "pt,0,15.00,1.00000,EUR,0,0.00\n",
      "invh,123\ninvf,Petar,Firma,Sofia,201234567,BG201234567\n");
  const TRefundPlan credit = PlanRefund(invoice, {}, {0, 1000});
  EXPECT_EQ(credit.Steps.back().Kind, K::ClientData);
  EXPECT_EQ(credit.TotalCents, 500);
  EXPECT_TRUE(credit.Problems.empty());
}

TEST(PartialPlanTest, ChoosingArticlesAgainstWhatIsLeft) {
  const TArticleQuantities left = {2000, 0, 1500};
  struct Case {
    std::vector<TRefundItem> items;
    Verdict verdict;
    int32_t article;
    TArticleQuantities quantities;
  } cases[] = {
      {{}, Verdict::Ok, 0, {2000, 0, 1500}},
      {{{1, 0}}, Verdict::Ok, 0, {2000, 0, 0}},
      {{{3, 500}, {1, 1}}, Verdict::Ok, 0, {1, 0, 500}},
      {{{3, 1000}, {3, 500}}, Verdict::Ok, 0, {0, 0, 1500}},  // named twice: the sum
      {{{3, 1000}, {3, 501}}, Verdict::AboveRemaining, 3, {}},
      {{{1, 2001}}, Verdict::AboveRemaining, 1, {}},
      {{{2, 0}}, Verdict::AboveRemaining, 2, {}},  // nothing is left of it
      {{{1, -5}}, Verdict::AboveRemaining, 1, {}},
      {{{4, 1}}, Verdict::UnknownArticle, 4, {}},
      {{{0, 1}}, Verdict::UnknownArticle, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.items.size()) + " items, first " +
                 (c.items.empty() ? "-" : std::to_string(c.items[0].Article)));
    const TArticleChoice choice = ChooseArticles(left, c.items);
    EXPECT_EQ(choice.Result, c.verdict);
    EXPECT_EQ(choice.Article, c.article);
    if (c.verdict == Verdict::Ok) {
      EXPECT_EQ(choice.Quantities, c.quantities);
    }
  }
  EXPECT_EQ(ChooseArticles({0, 0}, {}).Result, Verdict::NothingLeft);
  EXPECT_EQ(ChooseArticles({0, 0}, {{1, 0}}).Result, Verdict::NothingLeft);
}

TEST(PartialPlanTest, TheRegistersFormOfWhatARefundTakes) {
  EXPECT_EQ(ArticlesText({2000, 0, 1}), "1:2.000;3:0.001");
  EXPECT_EQ(ParseArticlesText("1:2.000;3:0.001", 3), (TArticleQuantities{2000, 0, 1}));
  EXPECT_EQ(ParseArticlesText("", 2), (TArticleQuantities{0, 0}));
  for (const char* bad : {"4:1.000", "0:1.000", "1:1", "1:1.0000", "1:0.000", "1:-1.000",
                          "1:1.000;1:1.000", "1:1.000;", "x", "1:1.000:1", "+1:1.000"})
    EXPECT_FALSE(ParseArticlesText(bad, 3)) << bad;

  // A refund counted again takes no more than was left; a repeat leaves nothing.
  TEarlierRefunds earlier;
  CountRefund(earlier, {2000, 1000}, {1500, 0}, false);
  CountRefund(earlier, {2000, 1000}, {1500, 1000}, false);
  EXPECT_EQ(earlier.Refunds, (std::vector<TArticleQuantities>{{1500, 0}, {500, 1000}}));
  EXPECT_EQ(Remaining({2000, 1000}, earlier), (TArticleQuantities{0, 0}));
  TEarlierRefunds repeat;
  CountRefund(repeat, {2000, 1000}, {2000, 1000}, true);
  EXPECT_TRUE(repeat.Refunds.empty());
  EXPECT_TRUE(NothingIn(Remaining({2000, 1000}, repeat)));
}

TEST(PartialPlanTest, WhatTheRegistersAttemptsTakeOfTheReceipt) {
  const TReciept r1001 = DemoReciept(1001);  // 2 loaves and a milk
  using refreg::AttemptState;
  const auto attempt = [](int64_t id, AttemptState state, const std::string& articles,
                          const std::string& fmin = "50123456", int32_t no = 1001) {
    refreg::RefundAttempt a;
    a.Id = id;
    a.ReceiptFmin = fmin;
    a.ReceiptNo = no;
    a.State = state;
    a.Articles = articles;
    return a;
  };
  // Newest first, as the register lists them; only closed and unfinished ones of this receipt
  // count.
  TReceiptRefunds refunds = ReceiptRefundsOf(
      {attempt(6, AttemptState::InDoubt, "2:1.000"), attempt(5, AttemptState::Failed, "1:1.000"),
       attempt(4, AttemptState::Cancelled, "1:1.000"),
       attempt(3, AttemptState::Closed, "1:1.000", "50999999"),
       attempt(2, AttemptState::Closed, "1:1.000", "50123456", 1002),
       attempt(1, AttemptState::Closed, "1:1.000")},
      r1001);
  EXPECT_EQ(refunds.Earlier.Refunds, (std::vector<TArticleQuantities>{{1000, 0}, {0, 1000}}));
  EXPECT_EQ(refunds.Earlier.Taken, (TArticleQuantities{1000, 1000}));
  EXPECT_TRUE(refunds.Unfinished);
  ASSERT_TRUE(refunds.LastClosed);
  EXPECT_EQ(refunds.LastClosed->Id, 1);

  // An attempt left out (the run's own), and attempts whose articles are not in the register's
  // form: each counts as all of the receipt.
  refunds = ReceiptRefundsOf({attempt(6, AttemptState::InDoubt, "2:1.000")}, r1001, 6);
  EXPECT_FALSE(refunds.Unfinished);
  EXPECT_EQ(refunds.Earlier.Taken, (TArticleQuantities{0, 0}));
  for (const char* unreadable : {"", "3:1.000", "1:1"}) {
    refunds = ReceiptRefundsOf({attempt(1, AttemptState::Closed, unreadable)}, r1001);
    EXPECT_EQ(refunds.Earlier.Taken, (TArticleQuantities{2000, 1000})) << unreadable;
  }
}

}  // namespace
