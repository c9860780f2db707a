/*
 * Kills a child process that keeps writing refund attempts into an SQLite register, at a random
 * moment, six times, and then checks the database. The child reports each Begin or Update that
 * returned over a pipe, and the parent keeps the highest reported step per attempt id. Afterwards
 * every stored row must match exactly one step of AttemptAt, and no reported step may be missing.
 * Each killed writer may leave at most one attempt unfinished.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "RegisterTestSupport.h"
#include "common/TempDir.h"
#include "register/SqliteRegister.h"

using namespace refreg;

namespace {

constexpr int kSteps = 5;  // Begin, then four updates to the end

// The attempt of a receipt as the writer records it after `step`: every step changes several
// columns at once, so a half-written row would match no step.
RefundAttempt AttemptAt(int32_t receiptNo, int step) {
  RefundAttempt a = SampleAttempt(receiptNo);
  // The total depends on the receipt number, so StepOf can rebuild every step from the row's
  // receipt alone.
  a.ArticlesTotalCents = int64_t{receiptNo} * 100 + 5;
  if (step >= 1) {
    a.State = AttemptState::Opened;
    a.OpenAllReceipt = receiptNo * 2;
    a.OpenFiscReceipt = receiptNo;
  }
  if (step >= 2) {
    a.State = AttemptState::Paid;
    a.PaymentsSent = 1;
    a.PaidBackCents = int64_t{receiptNo} * 50;
  }
  if (step >= 3) {
    a.PaymentsSent = 2;
    a.PaidBackCents = a.ArticlesTotalCents;
    a.Note = "second payment \xEF\xEB\xE0\xF2\xE5\xED\xEE";
  }
  if (step >= 4) {
    a.State = receiptNo % 3 == 0 ? AttemptState::Failed : AttemptState::Closed;
    a.CloseAllReceipt = receiptNo * 2 + 1;
    a.CloseFiscReceipt = receiptNo + 1;
  }
  return a;
}

// The step a stored row shows, or -1 when it matches none.
int StepOf(const RefundAttempt& row) {
  for (int step = 0; step < kSteps; ++step) {
    RefundAttempt expected = AttemptAt(row.ReceiptNo, step);
    // The id and the times come from the register, not from AttemptAt, so they are copied before
    // comparing. EndedAt must be empty on steps 0 to 3 and filled on step 4.
    expected.Id = row.Id;
    expected.StartedAt = row.StartedAt;
    expected.EndedAt = row.EndedAt;
    if (row == expected && row.EndedAt.empty() == (step < kSteps - 1)) return step;
  }
  return -1;
}

struct Report {
  int64_t Id;
  int64_t Step;
};

// The child: records refunds until it is killed, and reports every call that returned (and so
// was committed) on the pipe.
[[noreturn]] void WriteUntilKilled(const std::string& path, int32_t firstReceipt, int fd) {
  try {
    auto reg = OpenSqliteRegister(path);
    for (int32_t no = firstReceipt;; ++no) {
      RefundAttempt a = AttemptAt(no, 0);
      // Begin fills a.Id, which each later Update needs to reach the same row.
      reg->Begin(a);
      for (int step = 0; step < kSteps; ++step) {
        if (step > 0) {
          RefundAttempt next = AttemptAt(no, step);
          next.Id = a.Id;
          reg->Update(next);
        }
        // A report is written only after the call returned, so every report the parent reads names
        // a step already done.
        const Report r{a.Id, step};
        if (::write(fd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) ::_exit(4);
      }
    }
  } catch (...) {
  }
  ::_exit(3);
}

bool ReadReport(int fd, Report& r) {
  size_t got = 0;
  while (got < sizeof r) {
    // A read may deliver only part of a Report, so pieces are added up until all bytes have
    // arrived. End of pipe or an error gives false.
    const ssize_t n = ::read(fd, reinterpret_cast<char*>(&r) + got, sizeof r - got);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

TEST(RegisterCrashSafety, AKilledWriterLosesNoCommittedChangeAndLeavesNoHalfRow) {
  TempDir dir;
  const std::string path = dir.File("storno-refunds.db");
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayUs(0, 30000);

  constexpr int kRounds = 6;
  std::map<int64_t, int64_t> committed;  // id -> last step reported
  for (int round = 0; round < kRounds; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      // WriteUntilKilled never returns, so the child never reaches the parent's code. Each round
      // starts at its own receipt range (100000, 200000, ...).
      WriteUntilKilled(path, (round + 1) * 100000, fds[1]);
    }
    ::close(fds[1]);
    Report r{};
    const bool started = ReadReport(fds[0], r);  // the writer is under way
    // The first report proves the child has opened the database and finished one call. The delay
    // of up to 30 ms spreads the kill over the write loop.
    if (started) std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The first report is already in r. The rest, still buffered in the pipe, are drained until
    // read sees the closed write end.
    for (bool more = started; more; more = ReadReport(fds[0], r)) {
      committed[r.Id] = std::max(committed[r.Id], r.Step);
    }
    ::close(fds[0]);
    ASSERT_TRUE(started) << "round " << round << ": the writer recorded nothing";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;
  }

  EXPECT_EQ(QueryText(path, "PRAGMA integrity_check"), "ok");
  auto reg = OpenSqliteRegister(path);
  std::map<int64_t, int> stored;
  int unfinished = 0;
  for (const RefundAttempt& row : reg->History(std::nullopt)) {
    const int step = StepOf(row);
    EXPECT_GE(step, 0) << "attempt " << row.Id << " of receipt " << row.ReceiptNo
                       << " is not whole";
    stored[row.Id] = step;
    if (IsUnfinished(row.State)) ++unfinished;
  }
  for (const auto& [id, step] : committed) {
    ASSERT_TRUE(stored.count(id)) << "attempt " << id << " was lost";
    EXPECT_GE(stored[id], step) << "attempt " << id << " lost a committed step";
  }
  // A writer works on one attempt at a time, so each kill can interrupt at most one.
  EXPECT_LE(unfinished, kRounds);  // one interrupted attempt per killed writer at most
  EXPECT_GE(stored.size(), committed.size());
}
