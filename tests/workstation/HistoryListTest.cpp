// The history list as a manager closing the day reads it: its rows, which refunds were parts,
// the days, what a day paid back per reason and currency, and the CSV file for office programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Cp1251.h"
#include "refund/HistoryCsv.h"
#include "refund/HistoryDay.h"
#include "refund/HistoryList.h"
#include "register/RefundAttempt.h"

namespace {

using platform::Cp;
using refreg::AttemptState;

refreg::RefundAttempt Attempt(int32_t receiptNo, const std::string& startedAt, char reason,
                              int64_t paidBackCents, AttemptState state = AttemptState::Closed) {
  refreg::RefundAttempt a;
  a.ReceiptFmin = "50123456";
  a.ReceiptNo = receiptNo;
  a.StartedAt = startedAt;
  a.Reason = reason;
  a.PaidBackCents = paidBackCents;
  a.State = state;
  return a;
}

std::vector<std::string> Column(const THistoryList& list, std::size_t column) {
  std::vector<std::string> cells;
  for (const THistoryRow& row : list.Rows) cells.push_back(row.Cells.at(column));
  return cells;
}

TEST(HistoryList, RowsCarryWhatAManagerReads) {
  refreg::RefundAttempt invoice = Attempt(1009, "2026-12-13 10:15:07", 'T', 1234);
  invoice.CreditNoteNo = 5001;
  invoice.CloseAllReceipt = 57;
  invoice.OsUser = Cp("иванова");
  refreg::RefundAttempt open = Attempt(1004, "2026-12-12 18:00:00", 'O', 0, AttemptState::InDoubt);
  open.OpenAllReceipt = 41;
  refreg::RefundAttempt repeat = Attempt(1001, "2026-12-11 09:00:00", 'R', 454);
  repeat.IsRepeat = true;
  repeat.CloseAllReceipt = 12;

  const THistoryList list = MakeHistoryList({invoice, open, repeat}, {2026, 12, 13});
  EXPECT_EQ(list.Today, "2026-12-13");
  ASSERT_EQ(list.Headings.size(), std::size_t{hcColumnCount});
  EXPECT_EQ(list.Headings[hcCreditNote], Cp("Кредитно известие"));
  ASSERT_EQ(list.Rows.size(), 3u);
  EXPECT_EQ(
      list.Rows[0].Cells,
      (std::vector<std::string>{Cp("13.12.2026 10:15:07"), "1009", Cp("Промяна дан.осн."), "57",
                                "5001", Cp("иванова"), Cp("цяла"), "12.34 EUR", Cp("приключено")}));
  // No credit note: an empty cell; a refund found open: the open's counter; not closed: no total.
  EXPECT_EQ(list.Rows[1].Cells[hcCreditNote], "");
  EXPECT_EQ(list.Rows[1].Cells[hcRefundReceipt], "41");
  EXPECT_EQ(list.Rows[1].Cells[hcState], Cp("без отговор"));
  EXPECT_FALSE(list.Rows[1].Closed);
  EXPECT_EQ(list.Rows[2].Cells[hcState], Cp("приключено (повторно)"));

  // What the list sorts, filters and totals by.
  const THistoryRow& row = list.Rows[0];
  EXPECT_EQ(row.RecieptNo, 1009);
  EXPECT_EQ(row.StartedAt, "2026-12-13 10:15:07");
  EXPECT_EQ(row.Day, "2026-12-13");
  EXPECT_EQ(row.Reason, 'T');
  EXPECT_EQ(row.RefundReceiptNo, 57);
  EXPECT_EQ(row.CreditNoteNo, 5001);
  EXPECT_EQ(row.PaidBackCents, 1234);
  EXPECT_EQ(row.Currency, "EUR");
  EXPECT_TRUE(row.Closed);

  // A date the store wrote in no known form is shown as it is and belongs to no day.
  const THistoryList odd = MakeHistoryList({Attempt(1, "later", 'R', 0)});
  EXPECT_EQ(odd.Rows[0].Cells[hcDate], "later");
  EXPECT_EQ(odd.Rows[0].Day, "");
  EXPECT_EQ(odd.Today, "");
}

TEST(HistoryList, ARefundBesideAnotherOfTheSameReceiptIsAPart) {
  refreg::RefundAttempt otherDevice = Attempt(1001, "2026-12-13 09:00:00", 'R', 100);
  otherDevice.ReceiptFmin = "50999999";
  refreg::RefundAttempt repeat = Attempt(1006, "2026-12-13 12:00:00", 'R', 900);
  repeat.IsRepeat = true;
  const std::vector<refreg::RefundAttempt> attempts = {
      // Receipt 1001 in two parts, a failed try between them.
      Attempt(1001, "2026-12-13 11:00:00", 'R', 200),
      Attempt(1001, "2026-12-13 10:30:00", 'R', 0, AttemptState::Failed),
      Attempt(1001, "2026-12-13 10:00:00", 'R', 300),
      // The same number on another device's receipt is another receipt.
      otherDevice,
      // Refunded whole, then again on request: neither is a part.
      repeat,
      Attempt(1006, "2026-12-13 08:00:00", 'R', 900),
      // A part whose print is not resolved yet still counts against the receipt.
      Attempt(1009, "2026-12-13 07:30:00", 'O', 0, AttemptState::InDoubt),
      Attempt(1009, "2026-12-13 07:00:00", 'O', 50),
      // Tried and cancelled beside one refund: the refund stays whole.
      Attempt(1010, "2026-12-13 06:30:00", 'R', 0, AttemptState::Cancelled),
      Attempt(1010, "2026-12-13 06:00:00", 'R', 70),
  };
  const std::string part = Cp("част"), whole = Cp("цяла");
  EXPECT_EQ(
      Column(MakeHistoryList(attempts), hcPart),
      (std::vector<std::string>{part, part, part, whole, whole, whole, part, part, part, whole}));
}

// What the register recorded decides: a lone part is a part, a whole beside another is whole, and
// a payout in one other currency is listed in it.
TEST(HistoryList, ThePartAndThePayoutTheRegisterRecordedAreShown) {
  refreg::RefundAttempt lonePart = Attempt(1001, "2026-12-13 11:00:00", 'R', 200);
  lonePart.Part = 1;
  refreg::RefundAttempt wholeRest = Attempt(1006, "2026-12-13 10:00:00", 'R', 300);
  wholeRest.Part = 0;
  refreg::RefundAttempt dollars = Attempt(1005, "2026-12-13 09:00:00", 'R', 920);
  dollars.Part = 0;
  dollars.Payout = "USD 1000 92000 920";
  const THistoryList list = MakeHistoryList(
      {lonePart, wholeRest, Attempt(1006, "2026-12-13 08:00:00", 'R', 100), dollars});
  EXPECT_EQ(Column(list, hcPart),
            (std::vector<std::string>{Cp("част"), Cp("цяла"), Cp("част"), Cp("цяла")}));
  EXPECT_EQ(list.Rows[3].Currency, "USD");
  EXPECT_EQ(list.Rows[3].PaidBackCents, 1000);
  EXPECT_EQ(list.Rows[3].Cells[hcPaidBack], "10.00 USD");
}

THistoryList ThreeDays() {
  return MakeHistoryList({Attempt(1009, "2026-12-13 11:00:00", 'T', 1000),
                          Attempt(1004, "2026-12-13 10:00:00", 'R', 0, AttemptState::InDoubt),
                          Attempt(1006, "2026-12-13 09:00:00", 'R', 250),
                          Attempt(1001, "2026-12-11 09:00:00", 'O', 454),
                          Attempt(1002, "2026-12-12 09:00:00", 'R', 100)},
                         {2026, 12, 14});
}

TEST(HistoryDay, DaysAndTheRowsOfADay) {
  const THistoryList list = ThreeDays();
  // Today first although it has no refund yet, then the days of the rows, newest first.
  EXPECT_EQ(HistoryDays(list),
            (std::vector<std::string>{"2026-12-14", "2026-12-13", "2026-12-12", "2026-12-11"}));
  EXPECT_EQ(RowsOfDay(list, "2026-12-13"), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(RowsOfDay(list, "2026-12-12"), (std::vector<std::size_t>{4}));
  EXPECT_EQ(RowsOfDay(list, "2026-12-14"), (std::vector<std::size_t>{}));
  EXPECT_EQ(RowsOfDay(list, "").size(), 5u);
  EXPECT_EQ(DayChoiceText("2026-12-14", list.Today), Cp("14.12.2026 (днес)"));
  EXPECT_EQ(DayChoiceText("2026-12-13", list.Today), Cp("13.12.2026"));
  EXPECT_EQ(DayChoiceText("", list.Today), Cp("Всички дни"));
}

TEST(HistoryDay, TotalsCountClosedRefundsPerReasonAndCurrency) {
  THistoryList list = ThreeDays();
  const std::vector<std::size_t> day = RowsOfDay(list, "2026-12-13");
  const THistoryTotals totals = HistoryTotals(list, day);
  EXPECT_EQ(totals.Closed, 2);  // the one without an answer is no money known to be paid
  EXPECT_EQ(totals.All, (TMoneySums{{"EUR", 1250}}));
  EXPECT_EQ(HistoryTotalsText(totals, "2026-12-13"),
            Cp("Общо за 13.12.2026 (приключени: 2): 12.50 EUR — Опер.грешка: 0.00 EUR; "
               "Връщане: 2.50 EUR; Промяна дан.осн.: 10.00 EUR"));
  EXPECT_EQ(HistoryTotalsText(HistoryTotals(list, RowsOfDay(list, "2026-12-14")), "2026-12-14"),
            Cp("Общо за 14.12.2026 (приключени: 0): 0.00 EUR — Опер.грешка: 0.00 EUR; "
               "Връщане: 0.00 EUR; Промяна дан.осн.: 0.00 EUR"));

  // A row in another currency adds up on its own; euro stays first.
  list.Rows[2].Currency = "USD";
  const THistoryTotals mixed = HistoryTotals(list, day);
  EXPECT_EQ(mixed.All, (TMoneySums{{"EUR", 1000}, {"USD", 250}}));
  EXPECT_EQ(HistoryTotalsText(mixed, "").substr(0, Cp("Общо за всички дни").size()),
            Cp("Общо за всички дни"));
  EXPECT_NE(HistoryTotalsText(mixed, "").find(Cp("Връщане: 2.50 USD;")), std::string::npos);
  EXPECT_EQ(HistoryTotals(list, RowsOfDay(list, "")).All,
            (TMoneySums{{"EUR", 1554}, {"USD", 250}}));
}

TEST(HistoryCsv, BytesForOfficePrograms) {
  refreg::RefundAttempt a = Attempt(1009, "2026-12-13 10:15:07", 'T', 123456);
  a.CreditNoteNo = 5001;
  a.CloseAllReceipt = 57;
  a.OsUser = Cp("Ив; \"Шефа\"");
  refreg::RefundAttempt b = Attempt(1001, "2026-12-12 09:00:00", 'R', 5);
  b.OsUser = "two\r\nlines";
  refreg::RefundAttempt c = Attempt(1004, "2026-12-11 09:00:00", 'O', 0, AttemptState::Failed);
  const THistoryList list = MakeHistoryList({a, b, c});

  // The rows given, in the order given; the euro amount a number with a comma, then its currency.
  const std::string expected =
      "\xEF\xBB\xBF"
      "Дата;Бележка;Основание;Сторно No;Кредитно известие;Оператор;Цяла/част;Върнато;Валута;"
      "Състояние\r\n"
      "12.12.2026 09:00:00;1001;Връщане;-;;\"two\r\nlines\";цяла;0,05;EUR;приключено\r\n"
      "13.12.2026 10:15:07;1009;Промяна дан.осн.;57;5001;\"Ив; \"\"Шефа\"\"\";цяла;1234,56;EUR;"
      "приключено\r\n";
  EXPECT_EQ(HistoryCsv(list, {1, 0}), expected);

  // No row shown: the heading alone.
  const std::string heading = HistoryCsv(list, {});
  EXPECT_EQ(heading, expected.substr(0, expected.find("\r\n") + 2));
}

}  // namespace
