// Partial refunds on the command line against the simulated device: articles refunded one at a
// time, a quantity split over several refunds, discounts shared between the parts, and every
// request for more than is left refused before the printer is touched.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "RefundFixture.h"
#include "TempStreams.h"
#include "app/cli/CommandRun.h"
#include "base/StrResUnit.h"
#include "platform/Cp1251.h"
#include "register/RefundRegister.h"
#include "register/SqliteRegister.h"

namespace {

using platform::Cp;
using platform::Cp1251ToUtf8;

std::string Receipt(int number, const std::string& records, const std::string& head = "") {
  const std::string no = std::to_string(number);
  return "r_fiscal,2026-03-01T10:00:00," + no + "\r\nheader,1,1,Op@DT000001-0001-0000" + no +
         "\r\n" + head + records;
}

// A line of the plan text on the terminal: left and right in 36 columns.
std::string Columns(const std::string& left, const std::string& right) {
  return left + std::string(36 - left.size() - right.size(), ' ') + right + "\n";
}

class PartialRefundTest : public RefundFixture {
 protected:
  int Run(const std::vector<std::string>& args) {
    const auto parsed = ParseCommandLine(args);
    EXPECT_TRUE(parsed.Ok) << parsed.Error;
    TStartOptions options;
    options.ExePath = exePath_;
    s_ = std::make_unique<Streams>();
    return RunCommand(parsed.Line, options, s_->out.get(), s_->err.get(), s_->in.get());
  }
  // refund N --items LIST (no list: no --items), with the answers a refund needs.
  int RefundItems(int number, const std::string& items, const std::string& creditNote = "") {
    std::vector<std::string> args = {"refund", std::to_string(number), "--reason", "R", "--yes"};
    if (!items.empty()) args.insert(args.end(), {"--items", items});
    if (!creditNote.empty()) args.insert(args.end(), {"--credit-note", creditNote});
    return Run(args);
  }
  std::string Out() const { return Streams::Contents(s_->out.get()); }
  std::string Err() const { return Streams::Contents(s_->err.get()); }

  // The refund receipts the printer closed, in order.
  std::vector<std::string> Closed() const {
    std::vector<std::string> closed;
    for (const std::string& r : printer_->PaperRoll())
      if (r.find("FISCAL RECEIPT") != std::string::npos) closed.push_back(r);
    return closed;
  }
  std::string LastClosed() const { return Closed().empty() ? "" : Closed().back(); }
  static std::string TotalOf(const std::string& receipt) {
    const size_t at = receipt.find("\nTOTAL ");
    return at == std::string::npos ? ""
                                   : receipt.substr(at + 7, receipt.find('\n', at + 1) - at - 7);
  }
  long Opens() const {
    const auto cmds = printer_->Commands();
    return std::count(cmds.begin(), cmds.end(), 0x90);
  }
  std::vector<refreg::RefundAttempt> History(int32_t receipt) const {
    return refreg::OpenSqliteRegister(dir_.File("storno-refunds.db"))->History(receipt);
  }

  std::unique_ptr<Streams> s_;
};

TEST_F(PartialRefundTest, TwoArticlesRefundedOneAtATimeThenRefused) {
  ASSERT_EQ(RefundItems(1001, "1"), 0) << Err();
  // The success text says the refund took a part, and which.
  EXPECT_NE(Out().find(Cp1251ToUtf8(msgRefundWasPart + " 1 x 2.000")), std::string::npos) << Out();
  EXPECT_NE(LastClosed().find(Cp("Хляб бял")), std::string::npos) << LastClosed();
  EXPECT_EQ(LastClosed().find(Cp("Мляко")), std::string::npos) << LastClosed();
  EXPECT_EQ(TotalOf(LastClosed()), "2.50");
  // search shows the articles by number with what is left of them.
  ASSERT_EQ(Run({"search", "1001"}), 0);
  EXPECT_NE(Out().find(Cp1251ToUtf8(Columns("1. " + Cp("Хляб бял"), "2.000 / 0.000") +
                                    Columns("2. " + Cp("Мляко прясно 3%"), "1.000 / 1.000"))),
            std::string::npos)
      << Out();
  EXPECT_NE(Out().find("TOTAL                       2.40 EUR\n"), std::string::npos) << Out();
  ASSERT_EQ(RefundItems(1001, "2"), 0) << Err();
  EXPECT_EQ(TotalOf(LastClosed()), "2.40");
  EXPECT_EQ(LastClosed().find(Cp("Хляб бял")), std::string::npos) << LastClosed();

  const long opens = Opens();
  for (const std::string items : {"", "1", "2:1"}) {
    SCOPED_TRACE(items);
    EXPECT_EQ(RefundItems(1001, items), 1);
    EXPECT_NE(Err().find(Cp1251ToUtf8(msgAlreadyRefunded)), std::string::npos) << Err();
  }
  EXPECT_EQ(Opens(), opens);
  EXPECT_EQ(Closed().size(), 2u);
  ASSERT_EQ(Run({"search", "1001"}), 0);
  // Nothing left: nothing to pay, and the repeat (--again) shown apart from it.
  EXPECT_NE(Out().find("paid back in cash: 0.00 EUR\n"), std::string::npos) << Out();
  EXPECT_NE(Out().find("a repeat (--again) would refund all of it again:\n"), std::string::npos)
      << Out();
  const auto history = History(1001);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[1].Articles, "1:2.000");
  EXPECT_EQ(history[0].Articles, "2:1.000");
  ASSERT_EQ(Run({"history", "1001"}), 0);
  EXPECT_NE(Out().find(Cp1251ToUtf8(Cp("приключено   2:1.000\n"))), std::string::npos) << Out();
  EXPECT_NE(Out().find(Cp1251ToUtf8(Cp("приключено   1:2.000\n"))), std::string::npos) << Out();

  // --again refunds all of it again, recorded as a repeat.
  EXPECT_EQ(Run({"refund", "1001", "--reason", "R", "--again"}), 0) << Err();
  EXPECT_EQ(TotalOf(LastClosed()), "4.90");
  EXPECT_TRUE(History(1001).front().IsRepeat);
  EXPECT_EQ(History(1001).front().Articles, "1:2.000;2:1.000");
}

// The window hands its choice to the refund the same way (TStartOptions here); with nothing
// left the repeat is asked with No as the default answer.
// A search in a later run reads the refund from the register on disk: nothing is left to pay,
// and the refund is named with its amount and the total.
TEST_F(PartialRefundTest, ASearchAfterTheRefundSaysNothingIsLeftAndNamesTheRefund) {
  ASSERT_EQ(RefundItems(1001, ""), 0) << Err();
  const auto history = History(1001);
  ASSERT_EQ(history.size(), 1u);
  const std::string number = std::to_string(history[0].CloseAllReceipt);
  ASSERT_EQ(Run({"search", "1001"}), 0) << Err();
  for (const std::string& line :
       {Cp("Няма какво да се сторнира: касовата бележка е сторнирана изцяло\n"),
        Cp("Сторно No ") + number + ", " + history[0].EndedAt + ", 4.90 EUR\n",
        Cp("Общо върнато: 4.90 EUR\n"), std::string("paid back in cash: 0.00 EUR\n")})
    EXPECT_NE(Out().find(Cp1251ToUtf8(line)), std::string::npos) << line << "\n" << Out();
  ASSERT_EQ(Run({"history", "1001"}), 0);
  EXPECT_NE(Out().find(Cp1251ToUtf8(Cp("Общо върнато (приключени: 1): 4.90 EUR"))),
            std::string::npos)
      << Out();
}

// The success box of a refund paid in dollars pays them back in dollars.
TEST_F(PartialRefundTest, ARefundInDollarsSaysItPaysDollars) {
  ASSERT_EQ(RefundItems(1005, ""), 0) << Err();
  EXPECT_NE(Out().find(Cp1251ToUtf8(Cp("Върната сума: 10.00 USD (курс 0.92000 = 9.20 EUR)"))),
            std::string::npos)
      << Out();
}

TEST_F(PartialRefundTest, TheFormRefundsTheChosenArticlesAndAsksBeforeARepeat) {
  TStartOptions options;
  options.RefundItems = {{2, 0}};
  Start(options);
  Refund("1001", mrNo);
  ExpectDone("1001");
  EXPECT_EQ(TotalOf(LastClosed()), "2.40");
  form_.reset();
  Start();
  Refund("1001", mrNo);  // all that is left
  ExpectDone("1001");
  EXPECT_EQ(TotalOf(LastClosed()), "2.50");
  Refund("1001", mrNo, {mrNo});
  EXPECT_EQ(form_->LastResult(), TActionResult::arStopped);
  ASSERT_EQ(view_.defaultNoQuestions.size(), 1u);
  EXPECT_EQ(view_.defaultNoQuestions[0].find(msgAlreadyRefunded), 0u);
  EXPECT_EQ(Closed().size(), 2u);
}

TEST_F(PartialRefundTest, AQuantitySplitOverThreeRefunds) {
  // 3 x 0.35 less 10% is 0.94: each part sends its share of the 0.11 off as an amount (a third
  // of it, two thirds less that, the rest), never the percentage for the printer to round.
  journal_->AddReceipt(820, "RECEIPT 820",
                       Receipt(820,
                               "plu,1,3.000,0.35,2,Voda\r\nmod,1,prc,-10.00\r\n"
                               "pt,0,0.94,1.00000,EUR,0,0.00\r\n"));
  for (int i = 0; i < 3; ++i) ASSERT_EQ(RefundItems(820, "1:1"), 0) << i << Err();
  const auto closed = Closed();
  ASSERT_EQ(closed.size(), 3u);
  EXPECT_EQ(TotalOf(closed[0]), "0.31");
  EXPECT_NE(closed[0].find("DISCOUNT -0.04 = -0.04"), std::string::npos) << closed[0];
  EXPECT_EQ(TotalOf(closed[1]), "0.32");
  EXPECT_NE(closed[1].find("DISCOUNT -0.03 = -0.03"), std::string::npos) << closed[1];
  // The last one gives what is left of the receipt's discount: 0.94 in all.
  EXPECT_EQ(TotalOf(closed[2]), "0.31");
  EXPECT_NE(closed[2].find("DISCOUNT -0.04 = -0.04"), std::string::npos) << closed[2];
  EXPECT_EQ(RefundItems(820, "1:0.5"), 1);
  EXPECT_EQ(Closed().size(), 3u);
}

TEST_F(PartialRefundTest, AnAmountOffTheSubtotalIsSharedAndThePartsAddUpToTheReceipt) {
  // Demo 1006: 2 x 2.50 less 10%, 3.00, 5% and 1.00 off the subtotal: 6.12.
  ASSERT_EQ(RefundItems(1006, "1"), 0) << Err();
  EXPECT_EQ(TotalOf(LastClosed()), "3.67");
  EXPECT_NE(LastClosed().find("SUBTOTAL ADJUSTMENT -0.23"), std::string::npos) << LastClosed();
  EXPECT_NE(LastClosed().find("SUBTOTAL ADJUSTMENT -0.60"), std::string::npos) << LastClosed();
  ASSERT_EQ(RefundItems(1006, ""), 0) << Err();  // all that is left
  EXPECT_EQ(TotalOf(LastClosed()), "2.45");
  EXPECT_NE(LastClosed().find("SUBTOTAL ADJUSTMENT -0.15"), std::string::npos) << LastClosed();
  EXPECT_NE(LastClosed().find("SUBTOTAL ADJUSTMENT -0.40"), std::string::npos) << LastClosed();
  for (const std::string& r : Closed())
    EXPECT_NE(r.find("PAID P " + TotalOf(r)), std::string::npos) << r;
}

TEST_F(PartialRefundTest, MoreThanIsLeftIsRefusedWithNoRefundReceiptOpened) {
  ASSERT_EQ(RefundItems(1001, "1:1"), 0) << Err();
  const size_t commands = printer_->Commands().size();
  const std::string left = Cp1251ToUtf8(msgLeftToRefund + ":\r1. " + Cp("Хляб бял") +
                                        ": 1.000\r2. " + Cp("Мляко прясно 3%") + ": 1.000");
  struct Case {
    std::string items, message;
  } cases[] = {
      {"1:2", msgQuantityAboveLeft + " 1"},
      {"2,1:1.001", msgQuantityAboveLeft + " 1"},
      {"3", msgNoSuchArticle + " 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    EXPECT_EQ(RefundItems(1001, c.items), 1);
    std::string expected = Cp1251ToUtf8(msgError + "\r" + c.message + "\r") + left + "\n";
    for (char& ch : expected)
      if (ch == '\r') ch = '\n';
    EXPECT_EQ(Err(), expected);
  }
  EXPECT_EQ(printer_->Commands().size(), commands);  // the printer was not touched
  EXPECT_EQ(History(1001).size(), 1u);
}

TEST_F(PartialRefundTest, APartLeavesOutLinesAndCodesAndACreditNoteKeepsItsCustomer) {
  ASSERT_EQ(RefundItems(1007, "1:1"), 0) << Err();
  EXPECT_EQ(TotalOf(LastClosed()), "1.20");
  EXPECT_EQ(LastClosed().find(Cp("ПРОМОЦИЯ")), std::string::npos) << LastClosed();
  EXPECT_EQ(LastClosed().find("[CODE"), std::string::npos) << LastClosed();

  journal_->AddReceipt(821, "RECEIPT 821",
                       Receipt(821,
                               "plu,1,1.000,10.00,2,Toner\r\nplu,1,1.000,5.00,2,Paper\r\n"
                               "pt,0,15.00,1.00000,EUR,0,0.00\r\n",
                               "invh,123\r\ninvf,Petar,Firma,Sofia,201234567,BG201234567\r\n"));
  printer_->SetCreditNoteRange(1, 10, 10);
  ASSERT_EQ(RefundItems(821, "2", "5001"), 0) << Err();
  EXPECT_EQ(TotalOf(LastClosed()), "5.00");
  EXPECT_NE(LastClosed().find("EIK 201234567"), std::string::npos) << LastClosed();
}

// A receipt whose articles have no quantity to count is judged as a whole: it cannot be printed,
// and it is not "refunded already" for having nothing left.
TEST_F(PartialRefundTest, AReceiptWithoutAQuantityToCountIsJudgedWhole) {
  journal_->AddReceipt(
      823, "RECEIPT 823",
      Receipt(823, "plu,1,0.0001,1.00,2,Dust\r\npt,0,0.00,1.00000,EUR,0,0.00\r\n"));
  EXPECT_EQ(RefundItems(823, ""), 1);
  EXPECT_NE(Err().find("quantity 0.000 is not above zero"), std::string::npos) << Err();
  EXPECT_EQ(Err().find(Cp1251ToUtf8(msgAlreadyRefunded)), std::string::npos) << Err();
}

// Another desk refunds a part of the receipt while this one talks to its printer: once its own
// attempt is recorded, this desk finds the register changed and opens nothing.
TEST_F(PartialRefundTest, APartRefundedMeanwhileElsewhereStopsThisOneBeforeTheOpen) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  const std::string file = dir_.File("storno-refunds.db");
  printer_->SetCommandHook([done, file](uint8_t) {
    if (done->exchange(true)) return;
    auto store = refreg::OpenSqliteRegister(file);
    refreg::RefundAttempt a;
    a.PrinterFmin = "50999999";
    a.ReceiptFmin = "50123456";
    a.ReceiptNo = 1001;
    a.Articles = "2:1.000";
    store->Begin(a);
    a.State = refreg::AttemptState::Closed;
    store->Update(a);
  });
  EXPECT_EQ(RefundItems(1001, "1"), 1);
  printer_->SetCommandHook(nullptr);
  EXPECT_NE(Err().find(Cp1251ToUtf8(msgRefundedMeanwhile)), std::string::npos) << Err();
  EXPECT_NE(Err().find(Cp1251ToUtf8("1. " + Cp("Хляб бял") + ": 2.000")), std::string::npos)
      << Err();
  EXPECT_EQ(Opens(), 0);
  const auto history = History(1001);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].State, refreg::AttemptState::Failed);
}

// The close's answer of a partial refund is lost: the same request again finds it closed and
// prints nothing more; the rest is refunded after it.
TEST_F(PartialRefundTest, AnInterruptedPartIsResolvedBeforeTheNextOne) {
  journal_->AddReceipt(822, "RECEIPT 822",
                       Receipt(822,
                               "plu,1,1.000,1.00,2,Alpha\r\nplu,1,1.000,2.00,2,Beta\r\n"
                               "pt,0,3.00,1.00000,EUR,0,0.00\r\n"));
  printer_->WatchHostLine(device_->SlavePath());
  printer_->InjectFaultAt(devsim::PrinterFault::kAnswerLost, 0x38, 1);
  EXPECT_EQ(RefundItems(822, "1"), 1);
  EXPECT_NE(Err().find(Cp1251ToUtf8(msgOutcomeClosing)), std::string::npos) << Err();
  EXPECT_EQ(RefundItems(822, "1"), 0) << Err();
  EXPECT_EQ(Closed().size(), 1u);
  EXPECT_EQ(RefundItems(822, "2"), 0) << Err();
  ASSERT_EQ(Closed().size(), 2u);
  EXPECT_EQ(TotalOf(Closed()[1]), "2.00");
  EXPECT_EQ(RefundItems(822, ""), 1);
  EXPECT_EQ(Closed().size(), 2u);

  // Another part asked for after it: the interrupted one is finished, and the operator is told
  // that the part now asked for was not printed; asked again, it is.
  journal_->AddReceipt(824, "RECEIPT 824",
                       Receipt(824,
                               "plu,1,1.000,1.00,2,Alpha\r\nplu,1,1.000,2.00,2,Beta\r\n"
                               "pt,0,3.00,1.00000,EUR,0,0.00\r\n"));
  printer_->InjectFaultAt(devsim::PrinterFault::kAnswerLost, 0x38, 1);
  EXPECT_EQ(RefundItems(824, "1"), 1);
  EXPECT_EQ(RefundItems(824, "2"), 1) << Err();
  EXPECT_NE(Err().find(Cp1251ToUtf8(msgInterruptedClosed + " 824")), std::string::npos) << Err();
  EXPECT_NE(Err().find(Cp1251ToUtf8(msgInterruptedOther)), std::string::npos) << Err();
  ASSERT_EQ(Closed().size(), 3u);
  EXPECT_EQ(RefundItems(824, "2"), 0) << Err();
  ASSERT_EQ(Closed().size(), 4u);
  EXPECT_EQ(TotalOf(Closed()[2]), "1.00");
  EXPECT_EQ(TotalOf(Closed()[3]), "2.00");
  EXPECT_EQ(RefundItems(824, ""), 1);
}

}  // namespace
