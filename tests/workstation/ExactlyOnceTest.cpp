// A refund is printed exactly once, whatever fails and whoever retries: the line dying after each
// command, the process killed at each step, a second refund of the same receipt, receipts that
// cannot be printed whole, and a journal that answers with another receipt.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "RefundFixture.h"
#include "StornoProcess.h"
#include "platform/Cp1251.h"
#include "refund/RefundPreview.h"
#include "register/LocalPorts.h"
#include "register/RefundRegister.h"
#include "register/SqliteRegister.h"

namespace {

using refreg::AttemptState;

// Receipt N: three articles (6.00 in all), paid 3.00 in cash and 3.00 by card.
std::string ThreeArticles(int number) {
  const std::string n = std::to_string(number);
  return "r_fiscal,2026-03-01T10:00:00," + n + "\r\nheader,1,1,Op@DT000001-0001-0000" + n +
         "\r\nplu,1,1.000,1.00,2,Alpha\r\nplu,1,2.000,1.50,2,Beta\r\nplu,1,1.000,2.00,2,Gamma\r\n"
         "pt,0,3.00,1.00000,EUR,0,0.00\r\npt,1,3.00,1.00000,EUR,0,0.00\r\n";
}

// A point in a refund: right after the printer ran the occurrence-th command cmd.
struct AfterCommand {
  const char* name;
  uint8_t cmd;
  int occurrence;
};

// What the operator is told when the answer to cmd is lost: what is known of the refund then.
std::string SaidWhenLostAfter(uint8_t cmd) {
  switch (cmd) {
    case 0x31:  // an article: the receipt is open, nothing paid
      return msgOutcomeNotPaid;
    case 0x38:  // the close: paid in full, the close not confirmed
      return msgOutcomeClosing;
    default:  // the open or a payment: not known
      return msgRefundInDoubt;
  }
}

class ExactlyOnceTest : public RefundFixture {
 protected:
  void SetUp() override {
    RefundFixture::SetUp();
    for (int n = 900; n < 910; ++n) journal_->AddReceipt(n, "RECEIPT", ThreeArticles(n));
    printer_->WatchHostLine(device_->SlavePath());
  }

  // The refunds of receipt `number` on the paper roll that the printer closed (not cancelled).
  std::vector<std::string> ClosedRefundsOf(const std::string& number) const {
    std::vector<std::string> closed;
    for (const std::string& r : printer_->PaperRoll())
      if (r.find("FISCAL RECEIPT") != std::string::npos &&
          r.find("REASON R FM 50123456 No " + number + "\n") != std::string::npos)
        closed.push_back(r);
    return closed;
  }

  // The sum of the PAID lines of a printed receipt, and its TOTAL, in the roll's own text.
  static std::pair<std::string, std::string> PaidAndTotal(const std::string& receipt) {
    int64_t paid = 0;
    std::string total;
    std::istringstream lines(receipt);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("PAID ", 0) == 0) {
        const std::string amount = line.substr(line.rfind(' ') + 1);
        paid += std::llround(std::stod(amount) * 100);
      }
      if (line.rfind("TOTAL ", 0) == 0) total = line.substr(6);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(paid / 100),
                  static_cast<long long>(paid % 100));
    return {text, total};
  }

  // The refund button pressed with the receipt (and choice) still held: reason "Връщане", paid
  // back in cash.
  void PressRefundAgain() {
    view_.errors.clear();
    view_.infos.clear();
    view_.choiceAnswers = {mrNo};
    view_.confirmAnswers = {mrYes};
    form_->OKbtnClick();
  }

  std::vector<refreg::RefundAttempt> History(int32_t receipt) const {
    return refreg::OpenSqliteRegister(dir_.File("storno-refunds.db"))->History(receipt);
  }

  // Since rollBefore the printer closed exactly one refund, of `expectedTotal` and paid exactly
  // that, and holds nothing open; the register's newest attempt of the receipt is closed, none
  // unfinished.
  void ExpectOneRefund(size_t rollBefore, const std::vector<refreg::RefundAttempt>& history,
                       const std::string& expectedTotal = "6.00") {
    const auto roll = printer_->PaperRoll();
    int closed = 0;
    for (size_t i = rollBefore; i < roll.size(); ++i) {
      if (roll[i].find("FISCAL RECEIPT") == std::string::npos) continue;
      ++closed;
      const auto [paid, total] = PaidAndTotal(roll[i]);
      EXPECT_EQ(total, expectedTotal);
      EXPECT_EQ(paid, total) << roll[i];
    }
    EXPECT_EQ(closed, 1) << ::testing::PrintToString(roll);
    EXPECT_FALSE(printer_->OpenReceipt().has_value());
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.front().State, AttemptState::Closed);
    for (const auto& a : history) EXPECT_FALSE(refreg::IsUnfinished(a.State));
  }
};

// The line dies right after the printer ran a command (its answer never comes back, nor any
// other until the port is opened again); one retry of the same refund follows.
TEST_F(ExactlyOnceTest, AAfterCommandAtAnyStepThenOneRetryPrintsOneRefund) {
  const AfterCommand steps[] = {
      {"after the open", 0x90, 1},           {"after article 1", 0x31, 1},
      {"after the middle article", 0x31, 2}, {"after the last article", 0x31, 3},
      {"after the first payment", 0x35, 1},  {"after the last payment", 0x35, 2},
      {"the close's answer", 0x38, 1},
  };
  Start();
  int number = 900;
  for (const AfterCommand& step : steps) {
    SCOPED_TRACE(step.name);
    const std::string n = std::to_string(++number);
    const size_t rollBefore = printer_->PaperRoll().size();
    printer_->InjectFaultAt(devsim::PrinterFault::kAnswerLost, step.cmd, step.occurrence);
    Refund(n, mrNo, {mrYes});  // Yes: paid back in cash
    ASSERT_EQ(view_.errors.size(), 1u);
    EXPECT_NE(view_.errors[0].find(SaidWhenLostAfter(step.cmd)), std::string::npos);
    EXPECT_TRUE(LogHasInOrder({"Do strono failed:"}));

    PressRefundAgain();
    EXPECT_TRUE(view_.errors.empty()) << view_.errors[0];
    ASSERT_FALSE(view_.infos.empty());
    EXPECT_EQ(view_.infos.back().find(msgStornoOk + " No:" + n), 0u);
    EXPECT_EQ(form_->Reciept(), nullptr);
    ExpectOneRefund(rollBefore, History(number));
  }
}

// A part chosen in the window: the answer lost after any command, then the refund button pressed
// again with the choice still held. The interrupted part counts as taken until the recovery on
// the printer settles it, so the retry prints it at most once.
TEST_F(ExactlyOnceTest, APartChosenInTheWindowThenAAfterCommandAndTheButtonAgainPrintsItOnce) {
  const AfterCommand steps[] = {
      // The part's 3.00 is paid back by one payment: the cash of the receipt covers it.
      {"after the open", 0x90, 1},
      {"after the article", 0x31, 1},
      {"after the payment", 0x35, 1},
      {"the close's answer", 0x38, 1},
  };
  Start();
  int number = 900;
  for (const AfterCommand& step : steps) {
    SCOPED_TRACE(step.name);
    const std::string n = std::to_string(++number);
    const size_t rollBefore = printer_->PaperRoll().size();
    Search(n);
    ASSERT_TRUE(form_->ArticlesChosen({{2, 2000}}));  // all of Beta: 2 x 1.50
    printer_->InjectFaultAt(devsim::PrinterFault::kAnswerLost, step.cmd, step.occurrence);
    PressRefundAgain();
    ASSERT_EQ(view_.errors.size(), 1u);
    EXPECT_NE(view_.errors[0].find(SaidWhenLostAfter(step.cmd)), std::string::npos);
    PressRefundAgain();
    EXPECT_TRUE(view_.errors.empty()) << view_.errors[0];
    ASSERT_FALSE(view_.infos.empty());
    EXPECT_EQ(view_.infos.back().find(msgStornoOk + " No:" + n), 0u);
    ExpectOneRefund(rollBefore, History(number), "3.00");

    Search(n);  // Beta is gone; the rest is still refundable
    std::vector<int64_t> left;
    for (const TPreviewArticle& a : view_.preview.Articles) left.push_back(a.LeftMilli);
    EXPECT_EQ(left, (std::vector<int64_t>{1000, 0, 1000}));
  }
}

// Receipts that cannot be printed whole are refused with no refund receipt opened.
TEST_F(ExactlyOnceTest, AReceiptThatCannotBePrintedWholeIsRefusedBeforeTheOpen) {
  const std::string head = "r_fiscal,2026-03-01T10:00:00,";
  const std::string longText(230, 'x');
  struct Case {
    int number;
    std::string data;
  } cases[] = {
      {910, head + "910\r\nheader,1,1,Op@U-910\r\nplu,1,1.000,1.00,2," + std::string(300, 'N') +
                "\r\npt,0,1.00,1.00000,EUR,0,0.00\r\n"},
      {911, head + "911\r\nheader,1,1,Op@U-911\r\ncmt," + longText +
                "\r\nplu,1,1.000,1.00,2,A\r\npt,0,1.00,1.00000,EUR,0,0.00\r\n"},
      {912, head +
                "912\r\nheader,1,1,Op@U-912\r\nplu,1,1.000,1.00,2,A\r\n"
                "pt,0,1.00,1.00000,EUR,0,0.00\r\ncmt," +
                longText + "\r\n"},
      {913, head + "913\r\nheader,1,1,Op@U-913\r\nplu,1,1.000,1.00,0,A\r\n"
                   "pt,0,1.00,1.00000,EUR,0,0.00\r\n"},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    journal_->AddReceipt(c.number, "RECEIPT", c.data);
    const size_t before = printer_->Commands().size();
    Refund(std::to_string(c.number), mrNo);
    ASSERT_EQ(view_.errors.size(), 1u);
    EXPECT_EQ(view_.errors[0].find(msgError + "\r" + msgCannotPrintLine), 0u);
    const auto cmds = CommandsAfter(before);
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), 0x90), 0);
    EXPECT_TRUE(History(c.number).empty());
  }
  EXPECT_TRUE(printer_->PaperRoll().empty());
}

// The journal answers the data of another receipt: the operator is asked, and without a Yes
// nothing is printed; with it the refund quotes the number in the data.
TEST_F(ExactlyOnceTest, AnotherReceiptsDataIsAskedAboutFirst) {
  journal_->AddReceipt(53, "RECEIPT 53",
                       "r_fiscal,2026-03-01T10:00:00,54\r\nheader,1,1,Op@U-54\r\n"
                       "plu,1,1.000,1.00,2,A\r\npt,0,1.00,1.00000,EUR,0,0.00\r\n");
  Start();
  Refund("53", mrNo);  // no answer: counts as No
  EXPECT_EQ(form_->LastResult(), TActionResult::arStopped);
  ASSERT_FALSE(view_.questions.empty());
  EXPECT_NE(view_.questions[0].find("\"53\""), std::string::npos);
  EXPECT_NE(view_.questions[0].find("\"54\""), std::string::npos);
  EXPECT_TRUE(printer_->Commands().empty());
  EXPECT_TRUE(LogHasInOrder({"Reciept number asked: 53, in the journal's data: 54"}));

  Refund("53", mrNo, {mrYes});
  EXPECT_TRUE(view_.errors.empty());
  ASSERT_EQ(ClosedRefundsOf("54").size(), 1u);
}

// A second refund of a receipt refunded already: the window asks (No keeps it), a Yes prints it
// again and records it as a repeat.
TEST_F(ExactlyOnceTest, ASecondRefundIsAskedAboutAndRecordedAsARepeat) {
  Start();
  Refund("1001", mrNo);
  ExpectDone("1001");
  Refund("1001", mrNo, {mrNo});
  EXPECT_EQ(form_->LastResult(), TActionResult::arStopped);
  ASSERT_EQ(view_.questions.size(), 1u);
  EXPECT_EQ(view_.questions[0].find(msgAlreadyRefunded), 0u);
  EXPECT_EQ(ClosedRefundsOf("1001").size(), 1u);

  Refund("1001", mrNo, {mrYes});
  ExpectDone("1001");
  EXPECT_EQ(ClosedRefundsOf("1001").size(), 2u);
  const auto history = History(1001);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_TRUE(history[0].IsRepeat);
  EXPECT_FALSE(history[1].IsRepeat);
}

// The storno executable as a separate process against the simulated device of this test.
class ProcessTest : public ExactlyOnceTest {
 protected:
  void SetUp() override {
    ExactlyOnceTest::SetUp();
    desk_.emplace(dir_.File("bin"), IniText());
  }

  int Run(std::vector<std::string> args) { return desk_->Run(std::move(args)); }

  // The desk's process is killed right after the printer ran the occurrence-th command cmd.
  void KillAfter(uint8_t cmd, int occurrence) {
    auto seen = std::make_shared<std::atomic<int>>(0);
    printer_->SetCommandHook([this, cmd, occurrence, seen](uint8_t ran) {
      if (ran == cmd && ++*seen == occurrence) desk_->Kill();
    });
  }

  std::vector<refreg::RefundAttempt> ProcessHistory(int32_t receipt) const {
    return refreg::OpenSqliteRegister(desk_->File("storno-refunds.db"))->History(receipt);
  }

  std::optional<StornoProcess> desk_;
};

// The process is killed (SIGKILL) right after the printer ran each step; one retry follows.
TEST_F(ProcessTest, KilledAtAnyStepThenOneRetryPrintsOneRefund) {
  const AfterCommand steps[] = {
      {"the open", 0x90, 1},          {"article 1", 0x31, 1},        {"the last article", 0x31, 3},
      {"the first payment", 0x35, 1}, {"the last payment", 0x35, 2}, {"the close", 0x38, 1},
  };
  int number = 900;
  for (const AfterCommand& step : steps) {
    SCOPED_TRACE(step.name);
    const std::string n = std::to_string(++number);
    const size_t rollBefore = printer_->PaperRoll().size();
    KillAfter(step.cmd, step.occurrence);
    EXPECT_EQ(Run({"refund", n, "--reason", "R", "--yes"}), -SIGKILL) << desk_->Output();
    printer_->SetCommandHook(nullptr);
    EXPECT_EQ(Run({"refund", n, "--reason", "R", "--yes"}), 0) << desk_->Output();

    ExpectOneRefund(rollBefore, ProcessHistory(number));
  }
}

// On the command line a receipt refunded already is refused without a question; --again prints
// it again (--yes does not).
TEST_F(ProcessTest, ASecondRefundNeedsAgainOnTheCommandLine) {
  ASSERT_EQ(Run({"refund", "1001", "--reason", "R", "--yes"}), 0) << desk_->Output();
  EXPECT_EQ(Run({"refund", "1001", "--reason", "R", "--yes"}), 1);
  EXPECT_NE(desk_->Output().find(platform::Cp1251ToUtf8(msgAlreadyRefunded)), std::string::npos)
      << desk_->Output();
  EXPECT_EQ(ClosedRefundsOf("1001").size(), 1u);
  EXPECT_EQ(Run({"refund", "1001", "--reason", "R", "--again"}), 0) << desk_->Output();
  EXPECT_EQ(ClosedRefundsOf("1001").size(), 2u);
  EXPECT_EQ(Run({"history", "1001"}), 0);
  EXPECT_NE(desk_->Output().find(platform::Cp1251ToUtf8(platform::Cp("(повторно)"))),
            std::string::npos)
      << desk_->Output();
}

}  // namespace

namespace {

// Another program holding the register's write lock, as a backup tool or a stuck desk would.
class RegisterLock {
 public:
  explicit RegisterLock(std::string path) : path_(std::move(path)) {}
  ~RegisterLock() { Release(); }
  void Take() {
    if (db_ != nullptr) return;
    sqlite3_open(path_.c_str(), &db_);
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  }
  void Release() {
    if (db_ == nullptr) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  std::string path_;
  sqlite3* db_ = nullptr;
};

enum class Fault { AnswerLost, RegisterBusy, Killed };

// One fault, right after the printer ran the occurrence-th command cmd of a run.
struct FaultAt {
  Fault fault;
  uint8_t cmd;
  int occurrence;
};

// A fault in the refund and a second one while the next attempt recovers it.
struct TwoFaults {
  const char* name;
  FaultAt first, second;
};

constexpr uint8_t kOpen = 0x90, kArticle = 0x31, kPayment = 0x35, kClose = 0x38, kCancel = 0x3C;

class SecondFaultTest : public ExactlyOnceTest {
 protected:
  // Arms the fault for the next run: the lost answer in the printer, or the register's lock
  // taken from a command hook once the command ran.
  void Arm(const FaultAt& at) {
    printer_->SetCommandHook(nullptr);
    if (at.fault == Fault::AnswerLost) {
      printer_->InjectFaultAt(devsim::PrinterFault::kAnswerLost, at.cmd, at.occurrence);
      return;
    }
    auto seen = std::make_shared<int>(0);
    printer_->SetCommandHook([this, at, seen](uint8_t cmd) {
      if (cmd == at.cmd && ++*seen == at.occurrence) lock_->Take();
    });
  }

  void Disarm() {
    printer_->SetCommandHook(nullptr);
    printer_->ClearFaults();
    lock_->Release();
  }

  std::optional<RegisterLock> lock_;
};

// A first fault at the payment, the close, the open or an article, then a second one at the
// recovery's payment, close or cancel; one more attempt after that. Each state the recovery acts
// on is committed before it acts, so the roll holds exactly one closed refund paid exactly its
// total, whatever the two faults were.
TEST_F(SecondFaultTest, ASecondFaultDuringTheRecoveryStillPrintsOneRefund) {
  const TwoFaults cases[] = {
      {"answer lost after payment 1, then after the recovery's payment",
       {Fault::AnswerLost, kPayment, 1},
       {Fault::AnswerLost, kPayment, 1}},
      {"answer lost after payment 1, then at the recovery's close",
       {Fault::AnswerLost, kPayment, 1},
       {Fault::AnswerLost, kClose, 1}},
      {"answer lost after the last payment, then at the recovery's close",
       {Fault::AnswerLost, kPayment, 2},
       {Fault::AnswerLost, kClose, 1}},
      {"register busy from payment 1 on, then from the recovery's close on",
       {Fault::RegisterBusy, kPayment, 1},
       {Fault::RegisterBusy, kClose, 1}},
      {"register busy from the last payment on, then answer lost at the recovery's close",
       {Fault::RegisterBusy, kPayment, 2},
       {Fault::AnswerLost, kClose, 1}},
      {"answer lost after the open, then at the recovery's cancel",
       {Fault::AnswerLost, kOpen, 1},
       {Fault::AnswerLost, kCancel, 1}},
      {"answer lost after article 2, then at the recovery's cancel",
       {Fault::AnswerLost, kArticle, 2},
       {Fault::AnswerLost, kCancel, 1}},
  };
  Start();
  lock_.emplace(dir_.File("storno-refunds.db"));
  int number = 900;
  for (const TwoFaults& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string n = std::to_string(++number);
    const size_t rollBefore = printer_->PaperRoll().size();
    Arm(c.first);
    Refund(n, mrNo, {mrYes});
    EXPECT_EQ(view_.errors.size(), 1u);
    Disarm();
    Arm(c.second);
    PressRefundAgain();
    Disarm();
    PressRefundAgain();
    EXPECT_TRUE(view_.errors.empty()) << view_.errors[0];
    ASSERT_FALSE(view_.infos.empty());
    EXPECT_EQ(view_.infos.back().find(msgStornoOk + " No:" + n), 0u) << view_.infos.back();
    ExpectOneRefund(rollBefore, History(number));
  }
}

// After the open the operator reads what is known of the refund and what the next attempt does,
// never that nothing was printed when the printer may hold it.
TEST_F(SecondFaultTest, TheMessageAfterTheOpenSaysWhatIsKnown) {
  struct Case {
    const char* name;
    FaultAt fault;
    std::string said;
  } cases[] = {
      {"answer lost after the open", {Fault::AnswerLost, kOpen, 1}, msgRefundInDoubt},
      {"answer lost after an article", {Fault::AnswerLost, kArticle, 1}, msgOutcomeNotPaid},
      {"answer lost after a payment", {Fault::AnswerLost, kPayment, 1}, msgRefundInDoubt},
      {"register busy after the last payment",
       {Fault::RegisterBusy, kPayment, 2},
       msgRefundInDoubt},
      {"register busy once closed", {Fault::RegisterBusy, kClose, 1}, msgOutcomeClosed},
  };
  Start();
  lock_.emplace(dir_.File("storno-refunds.db"));
  int number = 900;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string n = std::to_string(++number);
    Arm(c.fault);
    Refund(n, mrNo, {mrYes});
    Disarm();
    ASSERT_EQ(view_.errors.size(), 1u);
    EXPECT_NE(view_.errors[0].find(c.said), std::string::npos) << view_.errors[0];
    EXPECT_EQ(view_.errors[0].find(msgRegisterError), std::string::npos) << view_.errors[0];
    Search(n);
    PressRefundAgain();  // settles it before the next case
    EXPECT_EQ(ClosedRefundsOf(n).size(), 1u);
    EXPECT_FALSE(printer_->OpenReceipt().has_value());
  }
}

// The process killed after the payment, and again during the recovery's close.
TEST_F(ProcessTest, KilledTwiceStillPrintsOneRefund) {
  const TwoFaults cases[] = {
      {"killed after payment 1, then after the recovery's close",
       {Fault::Killed, kPayment, 1},
       {Fault::Killed, kClose, 1}},
      {"killed after the last payment, then after the recovery's close",
       {Fault::Killed, kPayment, 2},
       {Fault::Killed, kClose, 1}},
  };
  int number = 900;
  for (const TwoFaults& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string n = std::to_string(++number);
    const size_t rollBefore = printer_->PaperRoll().size();
    for (const FaultAt& at : {c.first, c.second}) {
      KillAfter(at.cmd, at.occurrence);
      EXPECT_EQ(Run({"refund", n, "--reason", "R", "--yes"}), -SIGKILL) << desk_->Output();
      printer_->SetCommandHook(nullptr);
    }
    EXPECT_EQ(Run({"refund", n, "--reason", "R", "--yes"}), 0) << desk_->Output();
    ExpectOneRefund(rollBefore, ProcessHistory(number));
  }
}

// The service killed once the payment was sent: the restarted service recovers the refund and
// answers the same request with its own refund, never as another request's (which would point
// the till at "again").
TEST_F(ProcessTest, TheServiceKilledAfterThePaymentAnswersTheSameRequestWithItsOwnRefund) {
  int port = 0;
  {
    const LocalPort free;
    port = free.Port();
  }
  const std::string listen = "127.0.0.1:" + std::to_string(port);
  const std::string body =
      R"({"receipt": 901, "reason": "R", "cashOnlyConfirmed": true, "requestId": "pos-kill-1"})";
  const auto serve = [&] {
    desk_->Start({"serve", "--listen", listen});
    for (int i = 0; i < 500; ++i) {
      if (TempDir::Read(desk_->File("out.txt")).find("listening on") != std::string::npos)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  };
  ASSERT_TRUE(serve());
  KillAfter(0x35, 1);
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(60);
  const auto first = client.Post("/v1/refunds", body, "application/json");
  desk_->Kill();  // when the hook did not
  EXPECT_EQ(desk_->Wait(), -SIGKILL);
  printer_->SetCommandHook(nullptr);
  ASSERT_FALSE(first) << first->body;

  ASSERT_TRUE(serve());
  const auto answer = client.Post("/v1/refunds", body, "application/json");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 201) << answer->body;
  const auto again = client.Post("/v1/refunds", body, "application/json");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 201) << again->body;
  desk_->Kill();
  desk_->Wait();
  EXPECT_EQ(ClosedRefundsOf("901").size(), 1u);
  EXPECT_FALSE(printer_->OpenReceipt().has_value());
}

}  // namespace
