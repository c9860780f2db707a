#include <gtest/gtest.h>

#include <barrier>
#include <functional>
#include <thread>

#include "RegisterStores.h"

using namespace refreg;

namespace {

std::vector<int64_t> Ids(const std::vector<RefundAttempt>& attempts) {
  std::vector<int64_t> ids;
  for (const RefundAttempt& a : attempts) ids.push_back(a.Id);
  return ids;
}

// Records an attempt and moves it to `state`.
int64_t Record(RefundRegister& reg, RefundAttempt a, AttemptState state) {
  reg.Begin(a);
  if (state != AttemptState::Started) {
    a.State = state;
    reg.Update(a);
  }
  return a.Id;
}

RefundAttempt OfReceipt(const std::string& receiptFmin, int32_t no, const std::string& printer) {
  RefundAttempt a = SampleAttempt(no, printer);
  a.ReceiptFmin = receiptFmin;
  return a;
}

RegisterError::Kind KindOfBegin(RefundRegister& reg, RefundAttempt a) {
  try {
    reg.Begin(a);
  } catch (const RegisterError& e) {
    return e.kind();
  }
  ADD_FAILURE() << "Begin passed";
  return RegisterError::Kind::Open;
}

RegisterError RefusalOfBegin(RefundRegister& reg, RefundAttempt a) {
  try {
    reg.Begin(a);
  } catch (const RegisterError& e) {
    return e;
  }
  ADD_FAILURE() << "Begin passed";
  return RegisterError(RegisterError::Kind::Open, "passed");
}

template <class Store>
using RegisterQueries = StoreTest<Store>;
TYPED_TEST_SUITE(RegisterQueries, BothStores, StoreNames);

}  // namespace

TYPED_TEST(RegisterQueries, LastClosedUnfinishedAndHistoryFilterAndOrder) {
  auto reg = this->store_.Open();
  const std::string fminA = "0200000A", fminB = "0200000B";
  const std::string p1 = "5000000\xC1", p2 = "50000002";
  const int64_t closedA7 = Record(*reg, OfReceipt(fminA, 7, p1), AttemptState::Closed);
  RefundAttempt repeat = OfReceipt(fminA, 7, p1);
  repeat.IsRepeat = true;
  const int64_t repeatA7 = Record(*reg, repeat, AttemptState::Closed);
  const int64_t failedA7 = Record(*reg, OfReceipt(fminA, 7, p1), AttemptState::Failed);
  const int64_t closedB7 = Record(*reg, OfReceipt(fminB, 7, p2), AttemptState::Closed);
  const int64_t cancelledA8 = Record(*reg, OfReceipt(fminA, 8, p1), AttemptState::Cancelled);
  const int64_t paidA9 = Record(*reg, OfReceipt(fminA, 9, p1), AttemptState::Paid);
  const int64_t startedA10 = Record(*reg, OfReceipt(fminA, 10, p1), AttemptState::Started);
  const int64_t doubtB11 = Record(*reg, OfReceipt(fminB, 11, p2), AttemptState::InDoubt);
  const int64_t openedA12 = Record(*reg, OfReceipt(fminA, 12, p1), AttemptState::Opened);
  const int64_t doubtA13 = Record(*reg, OfReceipt(fminA, 13, p1), AttemptState::InDoubt);

  // The newest closed refund of exactly that receipt: the FMIN counts, a later failure does not.
  ASSERT_TRUE(reg->LastClosed(fminA, 7).has_value());
  EXPECT_EQ(reg->LastClosed(fminA, 7)->Id, repeatA7);
  EXPECT_TRUE(reg->LastClosed(fminA, 7)->IsRepeat);
  EXPECT_EQ(reg->LastClosed(fminB, 7)->Id, closedB7);
  for (int32_t none : {8, 9, 10, 99}) EXPECT_FALSE(reg->LastClosed(fminA, none)) << none;
  EXPECT_FALSE(reg->LastClosed("0200000", 7));

  EXPECT_EQ(Ids(reg->Unfinished(p1)),
            (std::vector<int64_t>{paidA9, startedA10, openedA12, doubtA13}));
  EXPECT_EQ(Ids(reg->Unfinished(p2)), (std::vector<int64_t>{doubtB11}));
  EXPECT_TRUE(reg->Unfinished("5000000").empty());

  EXPECT_EQ(Ids(reg->History(7)), (std::vector<int64_t>{closedB7, failedA7, repeatA7, closedA7}));
  EXPECT_EQ(Ids(reg->History(8)), (std::vector<int64_t>{cancelledA8}));
  EXPECT_TRUE(reg->History(1).empty());
  EXPECT_EQ(Ids(reg->History(std::nullopt)),
            (std::vector<int64_t>{doubtA13, openedA12, doubtB11, startedA10, paidA9, cancelledA8,
                                  closedB7, failedA7, repeatA7, closedA7}));
}

TYPED_TEST(RegisterQueries, AReceiptHasAtMostOneUnfinishedAttempt) {
  auto reg = this->store_.Open();
  int32_t no = 0;
  for (AttemptState unfinished :
       {AttemptState::Started, AttemptState::Opened, AttemptState::Paid, AttemptState::InDoubt}) {
    SCOPED_TRACE(StateName(unfinished));
    no += 10;
    const int64_t held = Record(*reg, SampleAttempt(no), unfinished);
    EXPECT_EQ(KindOfBegin(*reg, SampleAttempt(no)), RegisterError::Kind::ActiveAttempt);
    RefundAttempt elsewhere = SampleAttempt(no, "another printer");
    elsewhere.DeskId = "another desk";
    const RegisterError refusal = RefusalOfBegin(*reg, elsewhere);
    EXPECT_EQ(refusal.kind(), RegisterError::Kind::ActiveAttempt);
    ASSERT_EQ(reg->History(no).size(), 1u);
    // The refusal names the attempt that holds the receipt, not the one refused.
    ASSERT_TRUE(refusal.HeldBy().has_value()) << refusal.what();
    EXPECT_EQ(*refusal.HeldBy(), reg->History(no).at(0));
    EXPECT_EQ(refusal.HeldBy()->Id, held);
    EXPECT_EQ(refusal.HeldBy()->State, unfinished);
    EXPECT_EQ(refusal.HeldBy()->DeskId, SampleAttempt(no).DeskId);
    EXPECT_EQ(refusal.HeldBy()->PrinterFmin, SampleAttempt(no).PrinterFmin);
    EXPECT_EQ(refusal.Holder(), "till-1, " + SampleAttempt(no).OsUser);

    // Another receipt, or the same number from another device, is another receipt.
    RefundAttempt otherDevice = SampleAttempt(no);
    otherDevice.ReceiptFmin = "02000002";
    EXPECT_NO_THROW(reg->Begin(otherDevice));
    RefundAttempt otherNo = SampleAttempt(no + 1);
    EXPECT_NO_THROW(reg->Begin(otherNo));
  }
  for (AttemptState end : {AttemptState::Closed, AttemptState::Cancelled, AttemptState::Failed}) {
    SCOPED_TRACE(StateName(end));
    no += 10;
    Record(*reg, SampleAttempt(no), end);
    RefundAttempt next = SampleAttempt(no);
    EXPECT_NO_THROW(reg->Begin(next));
    EXPECT_EQ(KindOfBegin(*reg, SampleAttempt(no)), RegisterError::Kind::ActiveAttempt);
  }
}

TYPED_TEST(RegisterQueries, TheDatabaseRefusesTheSecondUnfinishedAttemptOfAnotherConnection) {
  // Two workstations on one store: neither can see the other's attempt before its own insert,
  // so only the database can refuse the second.
  auto one = this->store_.Open();
  auto two = this->store_.Open();
  RefundAttempt a = SampleAttempt(30);
  one->Begin(a);
  EXPECT_EQ(KindOfBegin(*two, SampleAttempt(30)), RegisterError::Kind::ActiveAttempt);
  a.State = AttemptState::Closed;
  one->Update(a);
  RefundAttempt again = SampleAttempt(30);
  again.IsRepeat = true;
  EXPECT_NO_THROW(two->Begin(again));
  EXPECT_EQ(Ids(one->History(30)), (std::vector<int64_t>{again.Id, a.Id}));
}

TYPED_TEST(RegisterQueries, OfTwoDesksStartingOneReceiptTogetherExactlyOneProceeds) {
  auto one = this->store_.Open();
  auto two = this->store_.Open();
  struct Desk {
    RefundRegister* reg;
    const char* host;
    const char* user;
    RefundAttempt attempt;
    std::optional<RegisterError> refusal;
  };
  Desk desks[] = {{one.get(), "till-1", "\xC0\xED\xE0", {}, {}},
                  {two.get(), "till-2", "\xC8\xE2\xE0\xED", {}, {}}};
  for (int32_t round = 1; round <= 50; ++round) {
    SCOPED_TRACE(round);
    std::barrier start(2);
    std::vector<std::thread> threads;
    for (Desk& d : desks) {
      d.attempt = SampleAttempt(round, d.host);
      d.attempt.Host = d.host;
      d.attempt.OsUser = d.user;
      d.attempt.DeskId = std::string("desk of ") + d.host;
      d.refusal.reset();
      threads.emplace_back([&d, &start] {
        start.arrive_and_wait();
        try {
          d.reg->Begin(d.attempt);
        } catch (const RegisterError& e) {
          d.refusal = e;
        }
      });
    }
    for (std::thread& t : threads) t.join();
    ASSERT_NE(desks[0].refusal.has_value(), desks[1].refusal.has_value());
    const Desk& winner = desks[0].refusal ? desks[1] : desks[0];
    const RegisterError& refusal = desks[0].refusal ? *desks[0].refusal : *desks[1].refusal;
    EXPECT_EQ(refusal.kind(), RegisterError::Kind::ActiveAttempt) << refusal.what();
    const std::string text = refusal.what();
    EXPECT_NE(text.find(std::string("host ") + winner.host), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("user ") + winner.user), std::string::npos) << text;
    EXPECT_NE(text.find("attempt " + std::to_string(winner.attempt.Id)), std::string::npos) << text;
    ASSERT_TRUE(refusal.HeldBy().has_value());
    EXPECT_EQ(refusal.HeldBy()->Id, winner.attempt.Id);
    EXPECT_EQ(refusal.HeldBy()->StartedAt, winner.attempt.StartedAt);
    EXPECT_EQ(refusal.HeldBy()->DeskId, winner.attempt.DeskId);
    EXPECT_EQ(Ids(one->History(round)), (std::vector<int64_t>{winner.attempt.Id}));
  }
}

TEST(RegisterQueriesSqlite, AnotherProgramsLongWriteIsBusyForWritesButNotForReads) {
  TempDir dir;
  const std::string path = dir.File("storno-refunds.db");
  auto reg = OpenSqliteRegister(path, RegisterMigrations(), 50);
  RefundAttempt a = SampleAttempt(40);
  reg->Begin(a);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  a.State = AttemptState::Opened;
  RefundAttempt b = SampleAttempt(41);
  for (auto write : std::initializer_list<std::function<void()>>{[&] { reg->Update(a); },
                                                                 [&] { reg->Begin(b); }}) {
    try {
      write();
      ADD_FAILURE() << "written past the other program's lock";
    } catch (const RegisterError& e) {
      EXPECT_EQ(e.kind(), RegisterError::Kind::Busy) << e.what();
    }
  }
  EXPECT_EQ(Ids(reg->History(std::nullopt)), (std::vector<int64_t>{a.Id}));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  reg->Update(a);
  EXPECT_EQ(reg->History(40).at(0).State, AttemptState::Opened);
}
