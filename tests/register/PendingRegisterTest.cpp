/*
 * Tests PendingRegister, which wraps another RefundRegister and keeps updates it cannot write in a
 * pending file beside it. A FakeStore over a shared FakeState plays the store: it fails writes or
 * reads on demand, refuses one note for good, and logs every write it took. Because the state
 * outlives each register, a test can open again to simulate a restart. The tests cover when an
 * update is kept aside, how kept updates are replayed in order once the store answers, how reads
 * merge them over the store's rows, and how refused or damaged entries are handled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "RegisterTestSupport.h"
#include "common/TempDir.h"
#include "register/PendingRegister.h"

using namespace refreg;

namespace {

using Kind = RegisterError::Kind;

// A store in memory that fails on demand, and remembers every write it took.
struct FakeState {
  // The test flips these between calls to take the store away and bring it back.
  bool writesDown = false, readsDown = false;
  std::string refusedNote;  // an update with this note is refused for good
  std::vector<RefundAttempt> rows;
  std::vector<std::string> taken;  // "begin 1", "update 1 opened", ...
  int64_t nextId = 1;
};

class FakeStore final : public RefundRegister {
 public:
  explicit FakeStore(std::shared_ptr<FakeState> state) : s_(std::move(state)) {}

  int64_t Begin(RefundAttempt& a) override {
    // Connection errors carry the extra true and the refusal below does not; the tests show that
    // only the former lets an update be kept.
    if (s_->writesDown) throw RegisterError(Kind::Write, "no connection", true);
    // Ids start at 1 in every test, which the expected log of writes relies on.
    a.Id = s_->nextId++;
    a.State = AttemptState::Started;
    s_->rows.push_back(a);
    s_->taken.push_back("begin " + std::to_string(a.Id));
    return a.Id;
  }
  void Update(const RefundAttempt& a) override {
    if (s_->writesDown) throw RegisterError(Kind::Write, "no connection", true);
    if (!s_->refusedNote.empty() && a.Note == s_->refusedNote) {
      throw RegisterError(Kind::Write, "refused");
    }
    const auto row = std::find_if(s_->rows.begin(), s_->rows.end(),
                                  [&](const RefundAttempt& r) { return r.Id == a.Id; });
    if (row == s_->rows.end()) throw RegisterError(Kind::Write, "no attempt");
    *row = a;
    row->EndedAt.clear();  // the store's own, not the caller's
    s_->taken.push_back("update " + std::to_string(a.Id) + " " + StateName(a.State));
  }
  std::optional<RefundAttempt> LastClosed(const std::string& fmin, int32_t no) override {
    for (const RefundAttempt& r : Rows()) {
      if (r.ReceiptFmin == fmin && r.ReceiptNo == no && r.State == AttemptState::Closed) return r;
    }
    return std::nullopt;
  }
  std::vector<RefundAttempt> Unfinished(const std::string& printerFmin) override {
    std::vector<RefundAttempt> rows;
    for (const RefundAttempt& r : Rows()) {
      // Inserting at the front turns the newest-first Rows into oldest-first order for unfinished
      // attempts.
      if (r.PrinterFmin == printerFmin && IsUnfinished(r.State)) rows.insert(rows.begin(), r);
    }
    return rows;
  }
  std::vector<RefundAttempt> History(std::optional<int32_t> no) override {
    std::vector<RefundAttempt> rows;
    for (const RefundAttempt& r : Rows()) {
      if (!no || r.ReceiptNo == *no) rows.push_back(r);
    }
    return rows;
  }
  // The request methods are not exercised here: every request is claimed and none is found.
  RequestClaim ClaimRequest(const RefundRequest& request) override { return {true, request}; }
  void FinishRequest(const std::string&, RequestState, int32_t, const std::string&,
                     int64_t) override {}
  std::optional<RefundRequest> FindRequest(const std::string&) override { return std::nullopt; }
  int ReleaseRunningRequests(const std::string&) override { return 0; }
  std::string RegisterId() override { return "0123456789abcdef0123456789abcdef"; }
  std::string Describe() const override { return "fake store"; }

 private:
  // Newest first.
  std::vector<RefundAttempt> Rows() const {
    if (s_->readsDown) throw RegisterError(Kind::Read, "no connection", true);
    // A reversed copy of insertion order, so History and LastClosed see the newest row first.
    return std::vector<RefundAttempt>(s_->rows.rbegin(), s_->rows.rend());
  }
  std::shared_ptr<FakeState> s_;
};

class PendingTest : public ::testing::Test {
 protected:
  std::unique_ptr<PendingRegister> Open() {
    // Each call builds a new register and a new FakeStore over the same state_ and file path,
    // which is how the tests restart.
    return std::make_unique<PendingRegister>(std::make_unique<FakeStore>(state_), path_);
  }
  size_t LinesInFile() const {
    const std::string text = ReadFile(path_);
    // One line break per kept update.
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  }
  RefundAttempt Begun(PendingRegister& reg, int32_t receiptNo) {
    RefundAttempt a = SampleAttempt(receiptNo);
    reg.Begin(a);
    return a;
  }
  static void Move(PendingRegister& reg, RefundAttempt& a, AttemptState state) {
    a.State = state;
    reg.Update(a);
  }

  TempDir dir_;
  std::string path_ = dir_.File("storno-refunds.pending");
  std::shared_ptr<FakeState> state_ = std::make_shared<FakeState>();
};

// Returns the kind of the RegisterError the call throws. A call that passes is a test failure, and
// Kind::Open is returned only to satisfy the return type.
Kind KindOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const RegisterError& e) {
    return e.kind();
  }
  ADD_FAILURE() << "passed";
  return Kind::Open;
}

}  // namespace

TEST_F(PendingTest, OnceOpenedAnUpdateThatCannotReachTheStoreIsKeptAndWrittenLaterInOrder) {
  auto reg = Open();
  RefundAttempt a = Begun(*reg, 1);
  state_->writesDown = true;

  // Before the open nothing is kept aside: the refund stops.
  a.Note = "customer block read";
  // The attempt is still Started, so the failed update goes to the caller instead of the file.
  EXPECT_EQ(KindOf([&] { reg->Update(a); }), Kind::Write);
  RefundAttempt b = SampleAttempt(2);
  // Begin is never kept aside either.
  EXPECT_EQ(KindOf([&] { reg->Begin(b); }), Kind::Write);
  EXPECT_FALSE(reg->HasPending());
  EXPECT_FALSE(std::filesystem::exists(path_));

  // After it the printing goes on.
  for (AttemptState s : {AttemptState::Opened, AttemptState::Paid, AttemptState::Closed}) {
    // Opened, Paid and Closed each go to the file as one line, while the store's row stays
    // Started.
    EXPECT_NO_THROW(Move(*reg, a, s)) << StateName(s);
  }
  EXPECT_TRUE(reg->HasPending());
  EXPECT_EQ(LinesInFile(), 3u);
  EXPECT_EQ(state_->rows.at(0).State, AttemptState::Started);
  // With updates waiting, a new Begin still needs the store and fails.
  EXPECT_EQ(KindOf([&] { reg->Begin(b); }), Kind::Write);

  state_->writesDown = false;
  // This first read after the store is back replays the three kept updates in order, then removes
  // the file, and only then answers.
  EXPECT_EQ(reg->LastClosed(a.ReceiptFmin, 1)->Id, a.Id);
  EXPECT_EQ(state_->taken, (std::vector<std::string>{"begin 1", "update 1 opened", "update 1 paid",
                                                     "update 1 closed"}));
  EXPECT_FALSE(reg->HasPending());
  EXPECT_FALSE(std::filesystem::exists(path_));
  // The store's row ends equal to the caller's last version of the attempt.
  EXPECT_EQ(state_->rows.at(0), a);
}

TEST_F(PendingTest, OnlyALostConnectionIsKept) {
  auto reg = Open();
  RefundAttempt a = Begun(*reg, 1);
  // A refusal that is not a lost connection.
  state_->refusedNote = "refused";
  a.State = AttemptState::Opened;
  a.Note = "refused";
  EXPECT_EQ(KindOf([&] { reg->Update(a); }), Kind::Write);
  EXPECT_FALSE(reg->HasPending());
  // Nothing was written to the store and nothing was kept.
  EXPECT_EQ(state_->rows.at(0).State, AttemptState::Started);
}

TEST_F(PendingTest, KeptUpdatesWaitThroughARestartAndAreWrittenAtTheStart) {
  RefundAttempt a;
  {
    auto reg = Open();
    a = Begun(*reg, 1);
    state_->writesDown = true;
    Move(*reg, a, AttemptState::Opened);
    // InDoubt after Opened is kept like any other state.
    Move(*reg, a, AttemptState::InDoubt);
  }
  { EXPECT_TRUE(Open()->HasPending()); }  // still out of reach at the next start
  // The failed replay at that start kept both lines, neither dropped nor doubled.
  EXPECT_EQ(LinesInFile(), 2u);

  state_->writesDown = false;
  // This start finds the store writable and empties the file before it returns.
  auto reg = Open();
  EXPECT_FALSE(reg->HasPending());
  EXPECT_FALSE(std::filesystem::exists(path_));
  EXPECT_EQ(state_->rows.at(0), a);
}

TEST_F(PendingTest, TheReadsShowTheKeptUpdatesOverTheStoresRows) {
  auto reg = Open();
  RefundAttempt opened = Begun(*reg, 1), closed = Begun(*reg, 2), untouched = Begun(*reg, 3);
  RefundAttempt otherPrinter = SampleAttempt(4, "50999999");
  reg->Begin(otherPrinter);
  state_->writesDown = true;  // the server takes reads but no writes
  Move(*reg, opened, AttemptState::Opened);
  Move(*reg, closed, AttemptState::Opened);
  Move(*reg, closed, AttemptState::Closed);
  Move(*reg, otherPrinter, AttemptState::Paid);

  // Only opened and untouched are unfinished for this printer. opened shows its kept Opened state
  // and untouched its stored Started state. closed is finished by its kept update, and
  // otherPrinter belongs to another printer.
  const auto unfinished = reg->Unfinished(opened.PrinterFmin);
  ASSERT_EQ(unfinished.size(), 2u);
  EXPECT_EQ(unfinished[0], opened);
  EXPECT_EQ(unfinished[1], untouched);
  ASSERT_TRUE(reg->LastClosed(closed.ReceiptFmin, 2).has_value());
  EXPECT_EQ(reg->LastClosed(closed.ReceiptFmin, 2)->State, AttemptState::Closed);
  EXPECT_NE(reg->LastClosed(closed.ReceiptFmin, 2)->EndedAt, "");
  EXPECT_EQ(reg->History(2).at(0).State, AttemptState::Closed);
  EXPECT_EQ(reg->History(std::nullopt).size(), 4u);
  // History lists newest first over kept and stored rows alike; otherPrinter was begun last.
  EXPECT_EQ(reg->History(std::nullopt).front().Id, otherPrinter.Id);
  EXPECT_EQ(reg->Unfinished("50999999").at(0).State, AttemptState::Paid);

  // A store that takes no reads either is no register: the read fails.
  state_->readsDown = true;
  // Kept updates alone cannot answer a read, so with reads down the read fails with Read.
  EXPECT_EQ(KindOf([&] { reg->Unfinished(opened.PrinterFmin); }), Kind::Read);
}

TEST_F(PendingTest, AnUpdateTheStoreRefusesForGoodIsSetAsideAndDoesNotBlockTheOthers) {
  auto reg = Open();
  RefundAttempt a = Begun(*reg, 1), b = Begun(*reg, 2);
  state_->writesDown = true;
  // Only a's update will be refused once the store is back.
  a.Note = "refused";
  Move(*reg, a, AttemptState::Opened);
  Move(*reg, b, AttemptState::Opened);

  state_->writesDown = false;
  state_->refusedNote = "refused";
  // This read replays the file. b's update goes through; a's is refused for good, moved to the
  // .refused file and dropped, so nothing stays pending.
  EXPECT_EQ(reg->History(std::nullopt).size(), 2u);
  EXPECT_FALSE(reg->HasPending());
  // rows keeps insertion order: index 1 is b, now Opened, and index 0 is a, still Started.
  EXPECT_EQ(state_->rows.at(1).State, AttemptState::Opened);
  EXPECT_EQ(state_->rows.at(0).State, AttemptState::Started);
  const std::string refused = ReadFile(path_ + ".refused");
  // One line, for a's single refused update.
  EXPECT_EQ(std::count(refused.begin(), refused.end(), '\n'), 1);
  EXPECT_NE(refused.find("refused"), std::string::npos);
}

TEST_F(PendingTest, ADamagedFileIsRefusedAndKeptAsItIs) {
  {
    auto reg = Open();
    RefundAttempt a = Begun(*reg, 1);
    state_->writesDown = true;
    Move(*reg, a, AttemptState::Opened);
    Move(*reg, a, AttemptState::Paid);
  }
  std::string text = ReadFile(path_);
  // Turns the state of the first kept line into "Opened", which is no state name.
  text[text.find(" opened ") + 1] = 'O';
  WriteFile(path_, text);
  state_->writesDown = false;
  try {
    Open();
    ADD_FAILURE() << "opened";
  } catch (const RegisterError& e) {
    EXPECT_EQ(e.kind(), Kind::Open);
    // The error names the file and the damaged line.
    EXPECT_NE(std::string(e.what()).find(path_ + ": line 1"), std::string::npos) << e.what();
  }
  // The file is left exactly as damaged, and the store took no write beyond the first Begin.
  EXPECT_EQ(ReadFile(path_), text);
  EXPECT_EQ(state_->taken.size(), 1u);  // nothing written
}
