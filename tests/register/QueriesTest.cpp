#include <gtest/gtest.h>

#include <functional>

#include "RegisterTestSupport.h"
#include "common/TempDir.h"
#include "register/SqliteRegister.h"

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

}  // namespace

TEST(RegisterQueries, LastClosedUnfinishedAndHistoryFilterAndOrder) {
  auto reg = OpenSqliteRegister(":memory:");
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

TEST(RegisterQueries, AReceiptHasAtMostOneUnfinishedAttempt) {
  for (AttemptState unfinished :
       {AttemptState::Started, AttemptState::Opened, AttemptState::Paid, AttemptState::InDoubt}) {
    SCOPED_TRACE(StateName(unfinished));
    auto reg = OpenSqliteRegister(":memory:");
    RefundAttempt first = SampleAttempt(21);
    Record(*reg, first, unfinished);
    EXPECT_EQ(KindOfBegin(*reg, SampleAttempt(21)), RegisterError::Kind::ActiveAttempt);
    EXPECT_EQ(KindOfBegin(*reg, SampleAttempt(21, "another printer")),
              RegisterError::Kind::ActiveAttempt);
    EXPECT_EQ(reg->History(21).size(), 1u);

    // Another receipt, or the same number from another device, is another receipt.
    RefundAttempt otherDevice = SampleAttempt(21);
    otherDevice.ReceiptFmin = "02000002";
    EXPECT_NO_THROW(reg->Begin(otherDevice));
    RefundAttempt otherNo = SampleAttempt(22);
    EXPECT_NO_THROW(reg->Begin(otherNo));
  }
  for (AttemptState end : {AttemptState::Closed, AttemptState::Cancelled, AttemptState::Failed}) {
    SCOPED_TRACE(StateName(end));
    auto reg = OpenSqliteRegister(":memory:");
    Record(*reg, SampleAttempt(21), end);
    RefundAttempt next = SampleAttempt(21);
    EXPECT_NO_THROW(reg->Begin(next));
    EXPECT_EQ(KindOfBegin(*reg, SampleAttempt(21)), RegisterError::Kind::ActiveAttempt);
  }
}

TEST(RegisterQueries, TheDatabaseRefusesTheSecondUnfinishedAttemptOfAnotherConnection) {
  // Two workstations on one file: neither can see the other's attempt before its own insert,
  // so only the database can refuse the second.
  TempDir dir;
  const std::string path = dir.File("storno-refunds.db");
  auto one = OpenSqliteRegister(path);
  auto two = OpenSqliteRegister(path);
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

TEST(RegisterQueries, AnotherProgramsLongWriteIsBusyForWritesButNotForReads) {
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
