// The refund rules of Ordinance N-18, art. 31 (operator error until the 7th of the next month and
// free of the cash rule, a return above the cash held refused), the credit-note number told
// before printing, and what the questions before it show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "RefundFixture.h"
#include "app/cli/TerminalView.h"
#include "base/StrResUnit.h"
#include "devsim/PrinterSim.h"
#include "platform/Clock.h"
#include "platform/Cp1251.h"

namespace {

using platform::Cp;

// The fixture's clock with the till's calendar day set by the test.
class DatedClock : public SkippingClock {
 public:
  platform::LocalDate Today() override { return today_; }
  void Set(platform::LocalDate day) { today_ = day; }

 private:
  platform::LocalDate today_{2026, 2, 1};
};

class RefundRulesTest : public RefundFixture {
 protected:
  // A receipt of one article and one cash payment on `dateTime` (yyyy-mm-ddThh:nn:ss); an
  // invoice (No 123, with customer data) when `invoice`.
  void AddReceipt(int number, const std::string& dateTime, bool invoice = false) {
    const std::string n = std::to_string(number);
    std::string data =
        "r_fiscal," + dateTime + "," + n + "\r\nheader,1,1,Op@DT000001-0001-000" + n + "\r\n";
    if (invoice) data += "invh,123\r\ninvf,Mol,Firm,Town^xa;Street 1,201234567,BG201234567\r\n";
    data += "plu,1,1.000,10.00,2,Article\r\npt,0,10.00,1.00000,EUR,0,0.00\r\n";
    journal_->AddReceipt(number, "RECEIPT " + n, data);
  }

  // The search for the receipt, a choice of articles (none: all), then the refund button with
  // the reason button and the answers given.
  void Run(const std::string& number, int reason, std::vector<TRefundItem> items = {},
           std::vector<TModalResult> confirms = {},
           std::vector<std::pair<bool, std::string>> inputs = {}) {
    Search(number);
    ASSERT_NE(form_->Reciept(), nullptr) << number;
    if (!items.empty()) {
      ASSERT_TRUE(form_->ArticlesChosen(items));
    }
    view_.errors.clear();
    view_.infos.clear();
    view_.questions.clear();
    view_.focusNoQuestions.clear();
    view_.choiceLooks.clear();
    view_.choiceAnswers = {reason};
    view_.confirmAnswers.assign(confirms.begin(), confirms.end());
    view_.inputAnswers.assign(inputs.begin(), inputs.end());
    commandsBefore_ = printer_->Commands().size();
    rollBefore_ = printer_->PaperRoll().size();
    form_->OKbtnClick();
  }

  // The printer was asked nothing but its state: identity, currency, cash, and what the
  // recovery reads. No operator, no credit-note range, no refund receipt, nothing printed.
  void ExpectOnlyReads() {
    const auto cmds = CommandsAfter(commandsBefore_);
    ASSERT_GE(cmds.size(), 3u);
    EXPECT_EQ(std::vector<uint8_t>(cmds.begin(), cmds.begin() + 3),
              (std::vector<uint8_t>{0x5A, 0x83, 0x6E}));
    for (size_t i = 3; i < cmds.size(); ++i)
      EXPECT_TRUE(cmds[i] == 0x4C || cmds[i] == 0x4A) << "command " << int{cmds[i]};
    EXPECT_EQ(printer_->PaperRoll().size(), rollBefore_);
  }

  DatedClock dated_;
  platform::ScopedClock datedScope_{dated_};
  size_t commandsBefore_ = 0;
  size_t rollBefore_ = 0;
};

TEST_F(RefundRulesTest, OperatorErrorUntilTheSeventhOfTheNextMonthAndFreeOfTheCashRule) {
  AddReceipt(801, "2026-01-31T23:30:00");  // the month's last day
  AddReceipt(802, "2025-12-31T10:00:00");  // the year's last month
  // No cash in the drawer: operator error is not bound by it, and asks nothing about it.
  printer_->SetCash(0, 0);
  struct Case {
    std::string number;
    platform::LocalDate today;
    std::string lastDay;  // "": allowed
  } cases[] = {
      {"1001", {2026, 2, 8}, "07.02.2026"},  // a receipt of 15 January
      {"1001", {2026, 2, 7}, ""},
      {"801", {2026, 2, 8}, "07.02.2026"},
      {"801", {2026, 2, 7}, ""},
      {"802", {2026, 1, 8}, "07.01.2026"},
      {"802", {2026, 1, 7}, ""},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number + " " + std::to_string(c.today.Day));
    dated_.Set(c.today);
    const size_t before = printer_->Commands().size();
    Run(c.number, mrYes);
    if (c.lastDay.empty()) {
      ExpectDone(c.number);
      EXPECT_EQ(view_.questions.size(), 1u);  // the reason only
      continue;
    }
    EXPECT_EQ(view_.errors,
              std::vector<std::string>{
                  msgError + "\r" + Cp("Сторно с основание \"Опер.грешка\" се допуска само до ") +
                  c.lastDay + " " + Cp("включително.")});
    EXPECT_EQ(form_->LastResult(), TActionResult::arFailed);
    EXPECT_EQ(printer_->Commands().size(), before);  // the printer was not touched
    EXPECT_NE(form_->Reciept(), nullptr);
  }
  EXPECT_EQ(printer_->PaperRoll().size(), 3u);
}

TEST_F(RefundRulesTest, AReturnAboveTheCashHeldIsRefusedNamingBothAmounts) {
  printer_->SetCreditNoteRange(1, 10, 10);  // used up: no question about the credit note
  struct Case {
    std::string number;
    int reason;
    std::vector<TRefundItem> items;
    int64_t cashCents;
    std::string payout, cash;  // "": refunded
  } cases[] = {
      {"1005", mrNo, {}, 920, "", ""},
      {"1009", mrOk, {}, 11999, "120.00", "119.99"},
      // A part of 1001 (4.90 in all): only its own 2.50 counts.
      {"1001", mrNo, {{1, 2000}}, 249, "2.50", "2.49"},
      {"1001", mrNo, {{1, 2000}}, 250, "", ""},
  };
  Start();
  // 10.00 USD at 0.92000: 9.20 EUR goes back, whatever the receipt's own figure.
  printer_->SetCash(0, 919);
  Run("1005", mrNo);
  EXPECT_EQ(view_.errors,
            std::vector<std::string>{
                msgError + "\r" +
                Cp("Сумата за връщане 9.20 EUR надвишава наличните в брой във фискалното "
                   "устройство (9.19 EUR).\rПърво внесете служебно в касата поне 0.01 EUR и "
                   "сторнирайте отново.")});
  ExpectOnlyReads();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number + " " + std::to_string(c.cashCents));
    printer_->SetCash(0, c.cashCents);
    Run(c.number, c.reason, c.items, {}, {{true, "5001"}});
    if (c.payout.empty()) {
      ExpectDone(c.number);
      continue;
    }
    ASSERT_EQ(view_.errors.size(), 1u);
    EXPECT_NE(view_.errors[0].find(c.payout + " EUR"), std::string::npos) << view_.errors[0];
    EXPECT_NE(view_.errors[0].find("(" + c.cash + " EUR)"), std::string::npos) << view_.errors[0];
    EXPECT_EQ(form_->LastResult(), TActionResult::arFailed);  // refused, not asked
    ExpectOnlyReads();
  }
}

TEST_F(RefundRulesTest, TheCreditNoteNumberThePrinterKeepsIsToldBeforePrinting) {
  struct Case {
    int64_t end, current;
    std::string typed;
    std::vector<TModalResult> answers;
    bool asked;
    std::string printed;  // the number in the success box; "": stopped
  } cases[] = {
      {100, 42, "6001", {mrNo}, true, ""},
      {100, 42, "6001", {mrYes}, true, "42"},
      {100, 42, "42", {}, false, "42"},     // the number typed is the printer's
      {10, 10, "5001", {}, false, "5001"},  // a range used up: the typed number starts one
  };
  Start();
  int number = 900;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + " " + std::to_string(c.current));
    AddReceipt(++number, "2026-02-10T15:45:00", true);
    printer_->SetCreditNoteRange(1, c.end, c.current);
    Run(std::to_string(number), mrNo, {}, c.answers, {{true, c.typed}});
    if (c.asked) {
      EXPECT_EQ(view_.focusNoQuestions,
                std::vector<std::string>{
                    Cp("Фискалното устройство ще издаде кредитното известие със своя пореден "
                       "номер: 42\rВъведеният номер не се използва: 6001\rДа продължи ли "
                       "сторнирането?")});
    } else {
      EXPECT_TRUE(view_.focusNoQuestions.empty());
    }
    if (c.printed.empty()) {
      EXPECT_EQ(form_->LastResult(), TActionResult::arStopped);
      EXPECT_TRUE(view_.errors.empty());
      const auto cmds = CommandsAfter(commandsBefore_);
      EXPECT_EQ(std::count(cmds.begin(), cmds.end(), 0x90), 0);  // no refund receipt opened
      EXPECT_FALSE(printer_->OpenReceipt().has_value());
      continue;
    }
    ExpectDone(std::to_string(number));
    EXPECT_NE(view_.infos[0].find("\r" + msgCreditNoteNo + ": " + c.printed + "\r"),
              std::string::npos)
        << view_.infos[0];
  }
}

// --yes is a blanket answer given in advance: it answers the credit-note number, never a repeat.
TEST(RefundRulesTerminal, YesAnswersTheFocusNoQuestionButNotTheDefaultNoOne) {
  TTerminalView::TAnswers answers;
  answers.YesToAll = true;
  TTerminalView view(answers, stdout, stderr, nullptr);
  EXPECT_EQ(view.ConfirmYesNoFocusNo("?"), mrYes);
  EXPECT_EQ(view.ConfirmYesNoDefaultNo("?"), mrNo);
}

TEST_F(RefundRulesTest, TheQuestionsShowWhatWasPaidAndWhatTheRunWillAllow) {
  Start();
  // Paid 3.00 in cash and 5.00 by card; the whole, then a part of it (1.60).
  const std::string tail = Cp("Може да се сторнира само в брой.\rМоля, потвърдете?");
  Run("1003", mrCancel, {}, {mrYes});
  ASSERT_EQ(view_.questions.size(), 2u);
  EXPECT_EQ(view_.questions[0], Cp("Касова бележка No: \"1003\"\rПлатено с карта 5.00 EUR; връща "
                                   "се в брой 8.00 EUR.\r") +
                                    tail);
  Run("1003", mrCancel, {{2, 1000}}, {mrYes});
  ASSERT_FALSE(view_.questions.empty());
  EXPECT_NE(view_.questions[0].find(Cp("карта 5.00 EUR; връща се в брой 1.60 EUR.")),
            std::string::npos);

  // The reason dialog: the first focus on "Отказ", "Промяна дан.осн." only for an invoice.
  ASSERT_EQ(view_.choiceLooks.size(), 1u);
  EXPECT_EQ(view_.choiceLooks[0].Focus, TMsgDlgBtn::mbCancel);
  EXPECT_EQ(view_.choiceLooks[0].Disabled, std::vector<TMsgDlgBtn>{TMsgDlgBtn::mbOK});
  Run("1009", mrCancel);
  ASSERT_EQ(view_.choiceLooks.size(), 1u);
  EXPECT_EQ(view_.choiceLooks[0].Focus, TMsgDlgBtn::mbCancel);
  EXPECT_TRUE(view_.choiceLooks[0].Disabled.empty());
}

}  // namespace
