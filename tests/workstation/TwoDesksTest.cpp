// Two desks sharing one refund register on a PostgreSQL server: a receipt refunded at one is
// refused at the other, two refunds of one receipt started together print exactly one, and a
// server lost in the middle of a refund neither stops the printing nor loses its outcome.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "StornoProcess.h"
#include "app/demo/DemoJournal.h"
#include "base/StrResUnit.h"
#include "devsim/JournalReceipts.h"
#include "devsim/JournalSide.h"
#include "devsim/PrinterSim.h"
#include "devsim/SimDevice.h"
#include "platform/Cp1251.h"
#include "register/PgRegister.h"
#include "register/PgTestDatabase.h"
#include "register/RefundRegister.h"
#include "register/TcpProxy.h"

namespace {

using refreg::AttemptState;

constexpr int kFirstRaced = 930;
constexpr int kRaces = 50;

std::string OneArticle(int number) {
  const std::string n = std::to_string(number);
  return "r_fiscal,2026-03-01T10:00:00," + n + "\r\nheader,1,1,Op@DT000001-0001-0000" + n +
         "\r\nplu,1,1.000,2.00,2,Article\r\npt,0,2.00,1.00000,EUR,0,0.00\r\n";
}

// One desk's device: the same journal (the same fiscal memory) on each, a printer of its own.
struct Desk {
  std::unique_ptr<devsim::SimDevice> device;
  std::shared_ptr<devsim::PrinterSim> printer;
  std::optional<StornoProcess> storno;
};

class TwoDesksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PgTestDatabase::Url().empty()) GTEST_SKIP() << "STORNO_TEST_PG_URL is not set";
    schema_.emplace();
    std::filesystem::create_directory(dir_.File("ports"));
    ::setenv("STORNO_PORTS", dir_.File("ports").c_str(), 1);
    AddDesk("COM12", schema_->Url());
    AddDesk("COM13", schema_->Url());
  }
  void TearDown() override { ::unsetenv("STORNO_PORTS"); }

  Desk& AddDesk(const std::string& port, const std::string& registerUrl) {
    Desk& desk = desks_.emplace_back();
    devsim::ReceiptJournal receipts;
    EXPECT_TRUE(devsim::LoadJournalText(DemoJournalText(), receipts));
    auto journal = std::make_shared<devsim::JournalSide>(std::move(receipts));
    for (int n = kFirstRaced; n < kFirstRaced + kRaces + 5; ++n)
      journal->AddReceipt(n, "RECEIPT " + std::to_string(n), OneArticle(n));
    desk.printer = std::make_shared<devsim::PrinterSim>();
    desk.printer->SetCash(0, 100000);
    desk.printer->SetCurrencyMode(3);
    // Each desk's printer has a fiscal memory of its own; the journals are the same one's.
    const std::string n = std::to_string(desks_.size());
    desk.printer->SetDiagnosticAnswer("SIM-FP,1.00 01JAN24 1200,0000,00000000,SM00000" + n +
                                      ",6012345" + n);
    desk.device = std::make_unique<devsim::SimDevice>();
    desk.device->AddSide(journal);
    desk.device->AddSide(desk.printer);
    EXPECT_TRUE(desk.device->MapPort(port, dir_.File("ports")));
    desk.storno.emplace(
        dir_.File("desk-" + port),
        "[COMMUNICATION]\r\nCOMPORT=" + port + "\r\n[REGISTER]\r\nURL=" + registerUrl + "\r\n");
    return desk;
  }

  StornoProcess& Storno(size_t desk) { return *desks_[desk].storno; }

  int ClosedRefundsOf(int number) const {
    int closed = 0;
    for (const Desk& desk : desks_)
      for (const std::string& r : desk.printer->PaperRoll())
        if (r.find("FISCAL RECEIPT") != std::string::npos &&
            r.find(" No " + std::to_string(number) + "\n") != std::string::npos)
          ++closed;
    return closed;
  }

  std::vector<refreg::RefundAttempt> ServerHistory(int number) const {
    return refreg::OpenPgRegister(schema_->Url())->History(number);
  }

  // Waits until the desk that was told to pause there has paused.
  static bool Paused(const std::string& pauseDir) {
    for (int i = 0; i < 3000; ++i) {
      if (std::filesystem::exists(pauseDir + "/paused")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  TempDir dir_;
  std::optional<PgTestSchema> schema_;
  std::deque<Desk> desks_;
};

TEST_F(TwoDesksTest, AReceiptRefundedAtOneDeskIsRefusedAtTheOther) {
  ASSERT_EQ(Storno(0).Run({"refund", "1001", "--reason", "R", "--yes"}), 0) << Storno(0).Output();
  EXPECT_EQ(Storno(1).Run({"refund", "1001", "--reason", "R", "--yes"}), 1);
  EXPECT_NE(Storno(1).Output().find(platform::Cp1251ToUtf8(msgAlreadyRefunded)), std::string::npos)
      << Storno(1).Output();
  EXPECT_TRUE(desks_[1].printer->PaperRoll().empty());
  EXPECT_EQ(Storno(1).Run({"history", "1001"}), 0);
  EXPECT_NE(Storno(1).Output().find(platform::Cp1251ToUtf8(platform::Cp("приключено"))),
            std::string::npos)
      << Storno(1).Output();
}

// One desk is held between its check and its record of the attempt (or just after the record)
// while the other refunds the same receipt: whichever way, exactly one refund is printed.
TEST_F(TwoDesksTest, TwoRefundsOfOneReceiptStartedTogetherPrintOne) {
  for (int i = 0; i < kRaces; ++i) {
    const int number = kFirstRaced + i;
    const bool heldBeforeRecord = i % 2 == 0;
    SCOPED_TRACE(number);
    const std::string pause = dir_.File("pause-" + std::to_string(i));
    std::filesystem::create_directory(pause);
    const std::vector<std::string> args = {"refund", std::to_string(number), "--reason", "R",
                                           "--yes"};
    Storno(0).Start(args,
                    {"STORNO_TEST_PAUSE=" +
                     std::string(heldBeforeRecord ? "before-begin" : "after-begin") + ":" + pause});
    ASSERT_TRUE(Paused(pause));
    const int second = Storno(1).Run(args);
    TempDir::Write(pause + "/resume", "");
    const int first = Storno(0).Wait();
    if (heldBeforeRecord) {
      EXPECT_EQ(second, 0) << Storno(1).Output();
      EXPECT_EQ(first, 1) << Storno(0).Output();
    } else {
      EXPECT_EQ(second, 1);
      EXPECT_NE(Storno(1).Output().find(platform::Cp1251ToUtf8(msgRefundActiveElsewhere)),
                std::string::npos)
          << Storno(1).Output();
      EXPECT_EQ(first, 0) << Storno(0).Output();
    }
    EXPECT_EQ(ClosedRefundsOf(number), 1);
    const auto history = ServerHistory(number);
    EXPECT_EQ(std::count_if(history.begin(), history.end(),
                            [](const auto& a) { return a.State == AttemptState::Closed; }),
              1);
  }
}

// The server goes away right after the refund receipt was opened: the printing goes on, the
// outcome waits in the desk's pending file, and reaches the server at the next start.
TEST_F(TwoDesksTest, ALostServerAfterTheOpenKeepsTheOutcomeForLater) {
  const std::string url = schema_->Url();
  const size_t at = url.find("127.0.0.1:") + 10;
  const size_t end = url.find('/', at);
  TcpProxy proxy(static_cast<uint16_t>(std::stoi(url.substr(at, end - at))));
  const std::string viaProxy = url.substr(0, at) + std::to_string(proxy.Port()) + url.substr(end);
  desks_.clear();
  AddDesk("COM14", viaProxy);
  const int number = kFirstRaced + kRaces;
  const std::string pause = dir_.File("pause-server");
  std::filesystem::create_directory(pause);
  Storno(0).Start({"refund", std::to_string(number), "--reason", "R", "--yes"},
                  {"STORNO_TEST_PAUSE=after-open:" + pause});
  ASSERT_TRUE(Paused(pause));
  proxy.Set(TcpProxy::Mode::Cut);
  TempDir::Write(pause + "/resume", "");
  EXPECT_EQ(Storno(0).Wait(), 0) << Storno(0).Output();
  EXPECT_EQ(ClosedRefundsOf(number), 1);
  auto history = ServerHistory(number);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].State, AttemptState::Opened);

  proxy.Set(TcpProxy::Mode::Relay);
  EXPECT_EQ(Storno(0).Run({"history", std::to_string(number)}), 0) << Storno(0).Output();
  history = ServerHistory(number);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].State, AttemptState::Closed);
}

}  // namespace
