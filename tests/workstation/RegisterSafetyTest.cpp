// What the register's file, the fiscal memory numbers, other desks and a recovery that cannot
// decide must never let happen: a receipt refunded twice because a record was lost or taken for
// someone else's.
#include <gtest/gtest.h>

#include <filesystem>

#include "RefundFixture.h"
#include "refund/StornoRun.h"
#include "register/RefundRegister.h"
#include "register/SqliteRegister.h"

namespace {

using refreg::AttemptState;

class RegisterSafetyTest : public RefundFixture {
 protected:
  void SetUp() override {
    RefundFixture::SetUp();
    printer_->WatchHostLine(device_->SlavePath());
  }

  std::string RegisterPath() const { return dir_.File("storno-refunds.db"); }

  // The refund of 1001 with reason "Връщане"; true when the printer opened a refund receipt.
  bool RefundOpened(const std::string& number = "1001") {
    const size_t before = printer_->Commands().size();
    Refund(number, mrNo, {mrYes});
    const auto cmds = CommandsAfter(before);
    return std::count(cmds.begin(), cmds.end(), 0x90) > 0;
  }

  size_t ClosedRefunds() const {
    size_t closed = 0;
    for (const std::string& r : printer_->PaperRoll())
      closed += r.find("FISCAL RECEIPT") != std::string::npos;
    return closed;
  }

  // A new run of the program: the form made again, the register opened again.
  void Restart() {
    form_.reset();
    Start();
  }
};

// The register file deleted while the program holds it open: the refund is refused, and the
// next start does not take an empty new register for the one that vanished.
TEST_F(RegisterSafetyTest, AVanishedRegisterIsRefusedNotRecreated) {
  Start();
  ASSERT_FALSE(RefundOpened("1002") && !view_.errors.empty());
  ASSERT_EQ(ClosedRefunds(), 1u);
  Search("1001");
  std::filesystem::remove(RegisterPath());
  EXPECT_FALSE(RefundOpened());
  ASSERT_EQ(view_.errors.size(), 1u);
  Restart();
  EXPECT_FALSE(RefundOpened("1002"));
  ASSERT_EQ(view_.errors.size(), 1u);
  EXPECT_NE(view_.errors[0].find(msgRegisterMissing), std::string::npos) << view_.errors[0];
  EXPECT_NE(view_.errors[0].find(msgStartNewRegister), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(RegisterPath()));
  EXPECT_EQ(ClosedRefunds(), 1u);
}

// A register file emptied to zero bytes is damage: refused and left as it is.
TEST_F(RegisterSafetyTest, AZeroLengthRegisterIsRefusedUntouched) {
  TempDir::Write(RegisterPath(), "");
  Start();
  EXPECT_FALSE(RefundOpened());
  ASSERT_EQ(view_.errors.size(), 1u);
  EXPECT_NE(view_.errors[0].find(msgRegisterError), std::string::npos) << view_.errors[0];
  EXPECT_EQ(std::filesystem::file_size(RegisterPath()), 0u);
  EXPECT_TRUE(printer_->PaperRoll().empty());
}

// No refund quotes a receipt without a valid fiscal memory number of its journal or printer.
TEST_F(RegisterSafetyTest, NoRefundWithoutBothFiscalMemoryNumbers) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    std::string said;
  } cases[] = {
      {"journal without FMIN", [this] { journal_->SetInfo("FMIN", ""); }, msgJournalFminInvalid},
      {"journal with a malformed FMIN", [this] { journal_->SetInfo("FMIN", "5012345X"); },
       msgJournalFminInvalid},
      {"printer without FMIN",
       [this] {
         journal_->SetInfo("FMIN", "50123456");
         printer_->SetDiagnosticAnswer("SIM-FP,1.00 01JAN26 1200,0000,00000000,DT000001,");
       },
       msgPrinterFminInvalid},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil();
    EXPECT_FALSE(RefundOpened());
    ASSERT_EQ(view_.errors.size(), 1u);
    EXPECT_NE(view_.errors[0].find(c.said), std::string::npos) << view_.errors[0];
  }
  EXPECT_TRUE(printer_->PaperRoll().empty());
  EXPECT_TRUE(IsFiscalMemoryNumber("50123456"));
  for (const char* bad : {"", "5012345", "501234567", "5012345X", " 50123456"})
    EXPECT_FALSE(IsFiscalMemoryNumber(bad)) << bad;
}

// Another desk's unfinished attempt on a printer reporting the same identity is that desk's:
// this desk neither cancels it nor prints the receipt while it stands, and names it.
TEST_F(RegisterSafetyTest, AnotherDesksUnfinishedAttemptIsLeftToIt) {
  Start();
  ASSERT_TRUE(RefundOpened("1002"));  // makes the register and this desk's identity
  refreg::RefundAttempt other;
  {
    auto store = refreg::OpenSqliteRegister(RegisterPath());
    other.PrinterFmin = other.ReceiptFmin = "50123456";
    other.ReceiptNo = 1001;
    other.DeskId = "another-desk";
    other.Host = "till-2";
    other.OsUser = "maria";
    other.Articles = "1:1.000";
    store->Begin(other);
    other.State = AttemptState::Opened;
    store->Update(other);
  }
  Restart();
  EXPECT_TRUE(RefundOpened("1003")) << (view_.errors.empty() ? "" : view_.errors[0]);
  EXPECT_FALSE(RefundOpened("1001"));
  ASSERT_EQ(view_.errors.size(), 1u);
  EXPECT_EQ(view_.errors[0].find(msgError + "\r" + msgRefundActiveElsewhere), 0u)
      << view_.errors[0];
  EXPECT_NE(view_.errors[0].find("till-2"), std::string::npos) << view_.errors[0];
  EXPECT_NE(view_.errors[0].find(msgAttempt + " " + std::to_string(other.Id)), std::string::npos);
  const auto history = refreg::OpenSqliteRegister(RegisterPath())->History(1001);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].State, AttemptState::Opened);
}

// A payment went out, then the receipt vanished from the printer without the close the program
// sends: whether money left the till is on the paper roll only. Nothing is printed for the
// receipt until the operator records what the roll shows.
TEST_F(RegisterSafetyTest, AnUndecidableRefundWaitsForTheOperatorsSettlement) {
  Start();
  for (const bool printed : {false, true}) {
    SCOPED_TRACE(printed ? "settled as printed" : "settled as not printed");
    const std::string n = printed ? "1002" : "1001";
    printer_->InjectFaultAt(devsim::PrinterFault::kAnswerLost, 0x35, 1);
    EXPECT_TRUE(RefundOpened(n));
    printer_->EndOpenReceiptByHand();
    const size_t closedBefore = ClosedRefunds();
    for (int retry = 0; retry < 2; ++retry) {
      EXPECT_FALSE(RefundOpened(n));
      ASSERT_EQ(view_.errors.size(), 1u);
      EXPECT_NE(view_.errors[0].find(UndecidedText(std::stoi(n))), std::string::npos)
          << view_.errors[0];
    }
    form_->SettleRefund(std::stoi(n), printed);
    EXPECT_EQ(form_->LastResult(), TActionResult::arDone);
    const bool again = RefundOpened(n);
    EXPECT_EQ(again, !printed);
    if (printed) {  // refunded already: the window asks before a repeat, No by default
      ASSERT_EQ(view_.defaultNoQuestions.size(), 1u);
      EXPECT_EQ(view_.defaultNoQuestions[0].find(msgAlreadyRefunded), 0u);
    }
    EXPECT_EQ(ClosedRefunds(), closedBefore + (printed ? 0 : 1));
  }
}

}  // namespace
