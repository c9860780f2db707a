// The refund layer with no front end: a scripted answerer answers its questions by their kinds,
// and its failures are told apart by their kinds. The receipt is read from the simulated device's
// journal and refunded on its printer, over a pseudo-terminal, with a register in a file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/demo/DemoJournal.h"
#include "base/CustomMessages.h"
#include "base/UConstUnit.h"
#include "common/TempDir.h"
#include "devsim/JournalReceipts.h"
#include "devsim/JournalSide.h"
#include "devsim/PrinterSim.h"
#include "devsim/SimDevice.h"
#include "journal/UTarvikDeviceKlUnit.h"
#include "platform/Clock.h"
#include "printer/RS232DeviceUnit.h"
#include "receipt/RecieptUnit.h"
#include "refund/CashInsufficient.h"
#include "refund/ReceiptSearch.h"
#include "refund/RefundPayout.h"
#include "refund/RefundQuestion.h"
#include "refund/StornoRun.h"
#include "register/OpenRegister.h"
#include "workstation/SkippingClock.h"

namespace {

// Answers each kind of question from its script (the last answer of a kind stays); a kind with
// no script is declined. Records what it was asked and told.
class ScriptedAnswerer : public TRefundAnswerer {
 public:
  TRefundAnswer Ask(const TRefundQuestion& question) override {
    asked.push_back(question);
    std::deque<TRefundAnswer>& script = answers[question.Kind];
    if (script.empty()) return {};
    const TRefundAnswer answer = script.front();
    if (script.size() > 1) script.pop_front();
    return answer;
  }
  void Tell(const std::string& text) override { told.push_back(text); }

  ScriptedAnswerer& Yes(TQuestionKind kind) {
    answers[kind].push_back({true, 0, ""});
    return *this;
  }
  ScriptedAnswerer& Reason(char reason) {
    answers[TQuestionKind::Reason].push_back({true, reason, ""});
    return *this;
  }
  ScriptedAnswerer& Typed(const std::string& text) {
    answers[TQuestionKind::CreditNoteNo].push_back({true, 0, text});
    return *this;
  }
  std::vector<TQuestionKind> Kinds() const {
    std::vector<TQuestionKind> kinds;
    for (const TRefundQuestion& q : asked) kinds.push_back(q.Kind);
    return kinds;
  }
  const TRefundQuestion& Asked(TQuestionKind kind) const {
    for (const TRefundQuestion& q : asked)
      if (q.Kind == kind) return q;
    throw std::runtime_error("not asked");
  }

  std::map<TQuestionKind, std::deque<TRefundAnswer>> answers;
  std::vector<TRefundQuestion> asked;
  std::vector<std::string> told;
};

// The till's calendar day, set by the test; pauses pass at once.
class DatedClock : public SkippingClock {
 public:
  platform::LocalDate Today() override { return today; }
  platform::LocalDate today{2026, 2, 1};
};

struct Outcome {
  bool Stopped = false;
  std::optional<TFailureKind> Failure;
  std::optional<ECashInsufficient> Cash;
  std::optional<refreg::RefundAttempt> Refund;
  std::vector<TPayout> Payout;
};

class RefundLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_.File("ports"));
    ::setenv("STORNO_PORTS", dir_.File("ports").c_str(), 1);
    devsim::ReceiptJournal receipts;
    ASSERT_TRUE(devsim::LoadJournalText(DemoJournalText(), receipts));
    journal_ = std::make_shared<devsim::JournalSide>(std::move(receipts));
    printer_ = std::make_shared<devsim::PrinterSim>();
    printer_->SetCash(0, 100000);
    printer_->SetCurrencyMode(3);
    printer_->SetCreditNoteRange(1, 10, 10);  // used up: the number typed is printed
    device_ = std::make_unique<devsim::SimDevice>();
    device_->AddSide(journal_);
    device_->AddSide(printer_);
    ASSERT_TRUE(device_->MapPort("COM12", dir_.File("ports")));
    savedPort_ = ComPortName;
    ComPortName = "COM12";
    store_ = refreg::OpenRefundRegister(dir_.File("register.db"));
  }

  void TearDown() override {
    device_.reset();
    ComPortName = savedPort_;
    ::unsetenv("STORNO_PORTS");
  }

  // A receipt of one article at 10.00 EUR paid in cash on `dateTime`; `dataNo` is the number its
  // data names (0: its own).
  void AddReceipt(int number, const std::string& dateTime, int dataNo = 0) {
    const std::string n = std::to_string(dataNo ? dataNo : number);
    journal_->AddReceipt(number, "RECEIPT " + std::to_string(number),
                         "r_fiscal," + dateTime + "," + n + "\r\nheader,1,1,Op@DT000001-0001-000" +
                             n +
                             "\r\nplu,1,1.000,10.00,2,Article\r\n"
                             "pt,0,10.00,1.00000,EUR,0,0.00\r\n");
  }

  // What a front end does: the receipt read from the journal, then its refund with the answers.
  Outcome Refund(int number, ScriptedAnswerer& answerer, TRefundContext context = {}) {
    context.Store = [this]() -> refreg::RefundRegister& { return *store_; };
    context.DeskId = [] { return std::string("desk-1"); };
    if (context.SearchedNo == 0) context.SearchedNo = number;
    Outcome outcome;
    printer::TRS32Device printer;
    try {
      std::unique_ptr<TReciept> reciept;
      {
        journal::TTarvikDeviceKl reader;
        reciept = LoadJournalReceipt(ReadJournalReceipt(reader, number));
      }
      TStornoRun run(answerer, &printer, reciept.get(), std::move(context));
      try {
        run.Run();
        outcome.Refund = run.ClosedAttempt();
      } catch (...) {
        outcome.Payout = PayoutOf(run.Plan());
        throw;
      }
      outcome.Payout = PayoutOf(run.Plan());
    } catch (const EStornoStopped&) {
      outcome.Stopped = true;
    } catch (const ECashInsufficient& e) {
      outcome.Failure = e.Kind();
      outcome.Cash = e;
    } catch (const EUserMsgError& e) {
      outcome.Failure = e.Kind();
    }
    if (printer.IsConnected()) printer.Disconnect();
    return outcome;
  }

  size_t Printed() const { return printer_->PaperRoll().size(); }

  TempDir dir_;
  DatedClock clock_;
  platform::ScopedClock clockScope_{clock_};
  std::shared_ptr<devsim::JournalSide> journal_;
  std::shared_ptr<devsim::PrinterSim> printer_;
  std::unique_ptr<devsim::SimDevice> device_;
  std::unique_ptr<refreg::RefundRegister> store_;
  std::string savedPort_;
};

using K = TQuestionKind;

// A repeat asked (or refused without asking), of the articles given (none: all that is left).
TRefundContext Context(bool askRepeat, std::vector<TRefundItem> items = {}) {
  TRefundContext context;
  context.AskRepeat = askRepeat;
  context.Items = std::move(items);
  return context;
}

TEST_F(RefundLayerTest, EachQuestionCarriesItsFiguresAndADeclineStopsBeforeThePrinterOpens) {
  // Paid by card: what was paid otherwise and what the till pays out instead.
  ScriptedAnswerer card;
  EXPECT_TRUE(Refund(1002, card).Stopped);
  ASSERT_EQ(card.Kinds(), std::vector<K>{K::CashOnly});
  const TRefundQuestion& cashOnly = card.Asked(K::CashOnly);
  EXPECT_EQ(cashOnly.ReceiptNo, 1002);
  ASSERT_EQ(cashOnly.NonCash.size(), 1u);
  EXPECT_EQ(cashOnly.NonCash[0].PayType, 2);
  EXPECT_EQ(cashOnly.Payout, (std::vector<TPayout>{{"EUR", 2490, 0, 2490}}));

  // The journal's data names another number than the one searched for.
  AddReceipt(850, "2026-02-01T10:00:00", 851);
  ScriptedAnswerer mismatch;
  EXPECT_TRUE(Refund(850, mismatch).Stopped);
  ASSERT_EQ(mismatch.Kinds(), std::vector<K>{K::NumberMismatch});
  EXPECT_EQ(mismatch.asked[0].SearchedNo, 850);
  EXPECT_EQ(mismatch.asked[0].ReceiptNo, 851);

  // The reason: the change of the tax base is offered on an invoice only.
  ScriptedAnswerer plain, invoice;
  EXPECT_TRUE(Refund(1001, plain).Stopped);
  EXPECT_FALSE(plain.Asked(K::Reason).TaxBaseOffered);
  EXPECT_TRUE(Refund(1009, invoice).Stopped);
  EXPECT_TRUE(invoice.Asked(K::Reason).TaxBaseOffered);
  EXPECT_EQ(Printed(), 0u);
  EXPECT_TRUE(store_->History(std::nullopt).empty());
}

TEST_F(RefundLayerTest, TheCreditNoteNumberTypedOrThePrintersOwnIsTheOneRecorded) {
  // A slip is asked again, marked refused; the range used up, the number typed is printed.
  ScriptedAnswerer typed;
  typed.Reason('R').Typed("50a1").Typed("5001");
  const Outcome first = Refund(1009, typed);
  ASSERT_TRUE(first.Refund) << (first.Failure ? int(*first.Failure) : -1);
  EXPECT_EQ(first.Refund->CreditNoteNo, 5001);
  ASSERT_EQ(typed.Kinds(), (std::vector<K>{K::Reason, K::CreditNoteNo, K::CreditNoteNo}));
  EXPECT_FALSE(typed.asked[1].Refused);
  EXPECT_TRUE(typed.asked[2].Refused);
  EXPECT_EQ(typed.asked[2].Typed, "50a1");

  // The printer's range goes on: its number is asked about before anything is printed, and it is
  // the number recorded.
  printer_->SetCreditNoteRange(1, 100, 7);
  const size_t printed = Printed();
  ScriptedAnswerer declined;
  declined.Reason('R').Typed("6001").Yes(K::RefundAgain);
  EXPECT_TRUE(Refund(1009, declined, Context(true)).Stopped);
  EXPECT_EQ(declined.Asked(K::PrinterCreditNoteNo).PrinterCreditNoteNo, 7);
  EXPECT_EQ(declined.Asked(K::PrinterCreditNoteNo).Typed, "6001");
  EXPECT_EQ(Printed(), printed);
  ScriptedAnswerer taken;
  taken.Reason('R').Typed("6001").Yes(K::RefundAgain).Yes(K::PrinterCreditNoteNo);
  const Outcome second = Refund(1009, taken, Context(true));
  ASSERT_TRUE(second.Refund);
  EXPECT_EQ(second.Refund->CreditNoteNo, 7);
}

TEST_F(RefundLayerTest, ARepeatIsAskedWithTheEarlierRefundsAndRefusedByKindWhenNotAllowed) {
  ScriptedAnswerer first;
  first.Reason('R');
  ASSERT_TRUE(Refund(1001, first).Refund);
  const size_t printed = Printed();

  ScriptedAnswerer again;
  again.Reason('R');
  EXPECT_TRUE(Refund(1001, again, Context(true)).Stopped);
  const TRefundQuestion& repeat = again.Asked(K::RefundAgain);
  ASSERT_EQ(repeat.Earlier.size(), 1u);
  EXPECT_EQ(repeat.EarlierTotalCents, 490);
  EXPECT_EQ(repeat.EarlierTotalCents, repeat.Earlier[0].PaidBackCents);

  ScriptedAnswerer blind;
  blind.Reason('R').Yes(K::RefundAgain);
  EXPECT_EQ(Refund(1001, blind, Context(false)).Failure, TFailureKind::AlreadyRefunded);
  EXPECT_TRUE(blind.asked.empty());
  EXPECT_EQ(Printed(), printed);
  EXPECT_EQ(Refund(9999, blind).Failure, TFailureKind::ReceiptNotFound);
}

TEST_F(RefundLayerTest, AnInterruptedPartThenAnotherRequestAsksWhetherToPrintItToo) {
  journal_->AddReceipt(824, "RECEIPT 824",
                       "r_fiscal,2026-02-01T10:00:00,824\r\nheader,1,1,Op@DT000001-0001-000824"
                       "\r\nplu,1,1.000,1.00,2,Alpha\r\nplu,1,1.000,2.00,2,Beta\r\n"
                       "pt,0,3.00,1.00000,EUR,0,0.00\r\n");
  printer_->WatchHostLine(device_->SlavePath());
  printer_->InjectFaultAt(devsim::PrinterFault::kAnswerLost, 0x38, 1);
  ScriptedAnswerer lost;
  lost.Reason('R');
  EXPECT_EQ(Refund(824, lost, Context(false, {{1, 1000}})).Failure, TFailureKind::OutcomeInDoubt);

  ScriptedAnswerer other;
  other.Reason('R');
  EXPECT_TRUE(Refund(824, other, Context(true, {{2, 1000}})).Stopped);
  const TRefundQuestion& asked = other.Asked(K::OtherRequest);
  ASSERT_TRUE(asked.Settled);
  EXPECT_EQ(asked.Settled->PaidBackCents, 100);
  EXPECT_EQ(asked.Settled->State, refreg::AttemptState::Closed);
}

TEST_F(RefundLayerTest, OperatorErrorUntilTheSeventhAndReturnsNoMoreThanTheCashHeld) {
  AddReceipt(801, "2026-01-31T23:30:00");  // a month's last day
  AddReceipt(802, "2025-12-31T10:00:00");  // the year's last day
  printer_->SetCash(0, 0);                 // operator error is free of the cash rule
  struct Case {
    int number;
    platform::LocalDate today;
    bool allowed;
  } cases[] = {
      {801, {2026, 2, 7}, true},  {801, {2026, 2, 8}, false}, {802, {2026, 1, 7}, true},
      {802, {2026, 1, 8}, false}, {801, {2026, 3, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " on " + std::to_string(c.today.Month) + "/" +
                 std::to_string(c.today.Day));
    clock_.today = c.today;
    const size_t printed = Printed();
    ScriptedAnswerer operatorError;
    operatorError.Reason('O').Yes(K::RefundAgain);
    const Outcome outcome = Refund(c.number, operatorError, Context(true));
    EXPECT_EQ(outcome.Refund.has_value(), c.allowed);
    if (!c.allowed) {
      EXPECT_EQ(outcome.Failure, TFailureKind::CannotBePrinted);
      EXPECT_EQ(Printed(), printed);
    }
  }

  // A return of 10.00 USD at 0.92 pays 9.20 EUR of the till's cash: one cent short is refused
  // with both amounts, before anything is printed.
  clock_.today = {2026, 2, 10};
  printer_->SetCash(0, 919);
  ScriptedAnswerer dollars;
  dollars.Reason('R');
  const size_t printed = Printed();
  const Outcome refused = Refund(1005, dollars);
  EXPECT_EQ(refused.Failure, TFailureKind::CashInsufficient);
  ASSERT_TRUE(refused.Cash);
  EXPECT_EQ(refused.Cash->PayoutCents, 920);
  EXPECT_EQ(refused.Cash->CashCents, 919);
  EXPECT_EQ(refused.Cash->Currency, "EUR");
  EXPECT_EQ(Printed(), printed);
  EXPECT_EQ(refused.Payout, (std::vector<TPayout>{{"USD", 1000, 0.92, 920}}));
  printer_->SetCash(0, 920);
  // The register keeps the payout in dollars, as the till handed it out.
  const Outcome paid = Refund(1005, dollars);
  ASSERT_TRUE(paid.Refund);
  EXPECT_EQ(paid.Refund->Payout, "USD 1000 92000 920");
  EXPECT_EQ(PayoutOfRecord(paid.Refund->Payout), refused.Payout);
  EXPECT_TRUE(PayoutOfRecord("USD 10.00 1 2").empty());  // not a record: nothing
}

}  // namespace
