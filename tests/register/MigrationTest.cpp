/*
 * Tests the schema migrations of both register stores through the typed StoreTest fixture. It
 * covers step numbering, creating the schema at the first open, and upgrading registers left at
 * each earlier version without losing their rows. It also covers refusing a register newer than
 * the program, undoing a failing step, and the register identity row. A later program version is
 * simulated by appending one SQL step to the store's own list with WithStep and opening with that
 * list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RegisterStores.h"

using namespace refreg;

namespace {

// The store's steps followed by one more.
template <class Store>
std::vector<Migration> WithStep(const char* sql) {
  // The appended step is numbered one past the last, so the store sees it as its next version.
  std::vector<Migration> steps(Store::Steps().begin(), Store::Steps().end());
  steps.push_back({static_cast<int>(steps.size()) + 1, sql});
  return steps;
}

std::string VersionsUpTo(size_t last) {
  // Builds the list Versions() is compared with. For example VersionsUpTo(3) is "1,2,3"; any value
  // below 2 gives "1".
  std::string text = "1";
  for (size_t v = 2; v <= last; ++v) text += "," + std::to_string(v);
  return text;
}

// An attempt as the program of before wrote it, without the columns of the later steps.
template <class Store>
std::string EarlierAttemptSql(int32_t receiptNo, const std::string& state,
                              const std::string& endedAt) {
  // Byte columns go through the store's own BytesSql, so one insert text serves both stores.
  const auto b = [](const std::string& bytes) { return Store::BytesSql(bytes); };
  // The columns of later steps are left out, so the migration has to supply them for these rows.
  return "INSERT INTO refund_attempt (started_at, ended_at, printer_fmin, printer_serial,"
         " receipt_fmin, receipt_no, unique_sale_no, receipt_date, reason, credit_note_no,"
         " articles_total_cents, paid_back_cents, articles, open_all_receipt, open_fisc_receipt,"
         " close_all_receipt, close_fisc_receipt, payments_sent, payments_complete, client_block,"
         " os_user, program_version, host, is_repeat, state, note) VALUES ("
         "'2026-01-15 10:20:30', '" +
         endedAt + "', " + b("50123456") + ", " + b("DT000001") + ", " + b("02000001") + ", " +
         std::to_string(receiptNo) + ", " + b("DT000001-0001-0000001") + ", " +
         b("2026-01-15 10:00:00") + ", 'R', 0, 500, 500, '1:1.000', 4, 2, 5, 3, 1, TRUE, " + b("") +
         ", " + b("\xCA\xE0\xF1\xE8\xE5\xF0") + ", " + b("1.6.1.0") + ", " + b("till-1") +
         ", FALSE, '" + state + "', " + b("") + ")";
}

bool IsRegisterId(const std::string& id) {
  // A register id is 32 lowercase hex digits.
  return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

template <class Store>
using RegisterMigration = StoreTest<Store>;
TYPED_TEST_SUITE(RegisterMigration, BothStores, StoreNames);

}  // namespace

TYPED_TEST(RegisterMigration, StepsAreNumberedFromOne) {
  int expected = 1;
  // Versions must run 1, 2, 3 without gaps; WithStep numbers its extra step from the count and
  // relies on this.
  for (const Migration& step : TypeParam::Steps()) EXPECT_EQ(step.Version, expected++);
}

TYPED_TEST(RegisterMigration, TheSchemaIsMadeAtTheFirstOpenAndASecondOpenChangesNothing) {
  // A fresh store has no schema until Open runs the steps.
  EXPECT_FALSE(this->store_.HasTable("refund_attempt"));
  { this->store_.Open(); }
  const std::string versions = this->store_.Versions();
  EXPECT_EQ(versions, VersionsUpTo(TypeParam::Steps().size()));
  // The second Open must neither add version rows nor rewrite the time the steps were applied.
  const std::string applied = this->store_.Value("SELECT applied_at FROM schema_version");
  { this->store_.Open(); }
  EXPECT_EQ(this->store_.Versions(), versions);
  EXPECT_EQ(this->store_.Value("SELECT applied_at FROM schema_version"), applied);
}

TYPED_TEST(RegisterMigration, AnEarlierRegisterTakesTheLaterStepsKeepsItsAttemptsAndGetsAnId) {
  // Each version short of the last is tried as a starting point, each in a fresh store.
  for (size_t from = 1; from < TypeParam::Steps().size(); ++from) {
    SCOPED_TRACE(from);
    TypeParam store;
    store.MakeEarlier(from);
    ASSERT_EQ(store.Versions(), VersionsUpTo(from));
    // Two rows as the earlier program wrote them: one closed with an end time, one still paid
    // without one.
    store.Value(EarlierAttemptSql<TypeParam>(7, "closed", "2026-01-15 10:21:00"));
    store.Value(EarlierAttemptSql<TypeParam>(8, "paid", ""));

    auto reg = store.Open();
    EXPECT_EQ(store.Versions(), VersionsUpTo(TypeParam::Steps().size()));
    const std::vector<RefundAttempt> rows = reg->History(std::nullopt);
    ASSERT_EQ(rows.size(), 2u);
    // History lists newest first, so receipt 8, inserted second, comes before receipt 7.
    EXPECT_EQ(rows[0].ReceiptNo, 8);
    EXPECT_EQ(rows[0].State, AttemptState::Paid);
    EXPECT_EQ(rows[0].OsUser, "\xCA\xE0\xF1\xE8\xE5\xF0");
    EXPECT_EQ(rows[1].State, AttemptState::Closed);
    EXPECT_EQ(rows[1].EndedAt, "2026-01-15 10:21:00");
    // Rows from before desks existed come out with an empty desk id.
    for (const RefundAttempt& row : rows) EXPECT_EQ(row.DeskId, "");
    const std::string id = reg->RegisterId();
    EXPECT_TRUE(IsRegisterId(id)) << id;

    // The old rows still hold their receipts; new ones record their desk.
    RefundAttempt again = SampleAttempt(8);
    // Receipt 8 has a migrated paid attempt, and Begin must throw for it.
    EXPECT_THROW(reg->Begin(again), RegisterError);
    RefundAttempt next = SampleAttempt(9);
    reg->Begin(next);
    EXPECT_EQ(reg->History(9).at(0).DeskId, next.DeskId);
    reg.reset();
    // After reopening, the id made during the migration is read back, not made anew.
    EXPECT_EQ(store.Open()->RegisterId(), id);
  }
}

TYPED_TEST(RegisterMigration, ALaterStepKeepsTheAttemptsAndTheProgramOfBeforeDoesNotWriteThere) {
  auto& store = this->store_;
  std::vector<RefundAttempt> before;
  {
    auto reg = store.Open();
    RefundAttempt closed = SampleAttempt(1), open = SampleAttempt(2);
    reg->Begin(closed);
    closed.State = AttemptState::Closed;
    reg->Update(closed);
    reg->Begin(open);
    before = reg->History(std::nullopt);
  }
  // A step the current program does not know, standing for a later version.
  const auto later = WithStep<TypeParam>(
      "ALTER TABLE refund_attempt ADD COLUMN till_no INTEGER NOT NULL DEFAULT 0");
  {
    auto reg = store.Open(later);
    // The added column is invisible to RefundAttempt, so the rows compare equal to those read
    // before.
    EXPECT_EQ(reg->History(std::nullopt), before);
    RefundAttempt third = SampleAttempt(3);
    reg->Begin(third);
    // The migrated open attempt of receipt 2 and the new one of receipt 3 are unfinished; the
    // closed one is not.
    EXPECT_EQ(reg->Unfinished(third.PrinterFmin).size(), 2u);
  }
  EXPECT_EQ(store.Versions(), VersionsUpTo(later.size()));  // one row per step

  // The program of before does not write into the newer store.
  try {
    // The known steps now end below the stored version, so this Open must fail with an Open error
    // and write nothing.
    store.Open();
    ADD_FAILURE() << "opened";
  } catch (const RegisterError& e) {
    EXPECT_EQ(e.kind(), RegisterError::Kind::Open);
    EXPECT_NE(std::string(e.what()).find("is newer"), std::string::npos) << e.what();
  }
  EXPECT_EQ(store.Versions(), VersionsUpTo(later.size()));
}

TYPED_TEST(RegisterMigration, TheRegisterIdIsMadeOnceKeptByTheDatabaseAndDiffersBetweenRegisters) {
  auto& store = this->store_;
  const std::string id = store.Open()->RegisterId();
  EXPECT_TRUE(IsRegisterId(id)) << id;
  EXPECT_EQ(store.Open()->RegisterId(), id);
  EXPECT_EQ(store.Value("SELECT register_id FROM register_identity"), id);

  // Not even another program changes it, removes it or adds a second one.
  for (const std::string sql :
       {"UPDATE register_identity SET register_id = '00000000000000000000000000000000'",
        "DELETE FROM register_identity",
        "INSERT INTO register_identity VALUES (2, '00000000000000000000000000000000')"}) {
    // Each change must be rejected when run straight on the database, so the identity row stays
    // the one made at the first open.
    EXPECT_THROW(store.Value(sql), std::runtime_error) << sql;
  }
  EXPECT_EQ(store.Open()->RegisterId(), id);

  TypeParam other;
  // A separate store makes its own, different id.
  EXPECT_NE(other.Open()->RegisterId(), id);
}

TYPED_TEST(RegisterMigration, AFailingStepLeavesTheStoreAsItWas) {
  auto& store = this->store_;
  RefundAttempt a = SampleAttempt(4);
  { store.Open()->Begin(a); }
  const std::string versions = store.Versions();

  // The step's first statement succeeds, its second fails: the whole step is undone.
  const auto broken =
      WithStep<TypeParam>("CREATE TABLE till (no INTEGER); INSERT INTO nowhere VALUES (1)");
  try {
    store.Open(broken);
    ADD_FAILURE() << "opened";
  } catch (const RegisterError& e) {
    EXPECT_EQ(e.kind(), RegisterError::Kind::Open);
    EXPECT_NE(std::string(e.what()).find("nowhere"), std::string::npos) << e.what();
  }
  // Neither a version row nor the table made by the first statement remains, so the step is undone
  // as a whole.
  EXPECT_EQ(store.Versions(), versions);
  EXPECT_FALSE(store.HasTable("till"));
  auto reg = store.Open();
  // The attempt begun before the failed open is still there.
  EXPECT_EQ(reg->History(std::nullopt).at(0).Id, a.Id);
}

TYPED_TEST(RegisterMigration, ARegisterOfANewerVersionIsRefusedUntouched) {
  auto& store = this->store_;
  { store.Open(); }
  // A version row far beyond the known steps, as a later program would leave it.
  store.Value("INSERT INTO schema_version VALUES (99, '2030-01-01 00:00:00')");
  const std::string versions = store.Versions();
  try {
    store.Open();
    ADD_FAILURE() << "opened";
  } catch (const RegisterError& e) {
    EXPECT_EQ(e.kind(), RegisterError::Kind::Open);
    // The message names the version that is too new.
    EXPECT_NE(std::string(e.what()).find("version 99 is newer"), std::string::npos) << e.what();
  }
  EXPECT_EQ(store.Versions(), versions);
}
