#include <gtest/gtest.h>

#include "RegisterTestSupport.h"
#include "common/TempDir.h"
#include "register/SqliteRegister.h"

using namespace refreg;

namespace {

// This program's steps followed by one more.
std::vector<Migration> WithStep(const char* sql) {
  std::vector<Migration> steps(RegisterMigrations().begin(), RegisterMigrations().end());
  steps.push_back({static_cast<int>(steps.size()) + 1, sql});
  return steps;
}

std::string VersionsUpTo(size_t last) {
  std::string text = "1";
  for (size_t v = 2; v <= last; ++v) text += "," + std::to_string(v);
  return text;
}

std::string Versions(const std::string& path) {
  return QueryText(path,
                   "SELECT group_concat(version) FROM (SELECT version FROM schema_version"
                   " ORDER BY version)");
}

}  // namespace

TEST(RegisterMigration, StepsAreNumberedFromOne) {
  int expected = 1;
  for (const Migration& step : RegisterMigrations()) EXPECT_EQ(step.Version, expected++);
}

TEST(RegisterMigration, AFileAtVersionOneTakesTheLaterStepsAndKeepsItsAttempts) {
  TempDir dir;
  const std::string path = dir.File("storno-refunds.db");
  std::vector<RefundAttempt> before;
  {
    auto v1 = OpenSqliteRegister(path, RegisterMigrations().first(1));
    RefundAttempt closed = SampleAttempt(1), open = SampleAttempt(2);
    v1->Begin(closed);
    closed.State = AttemptState::Closed;
    v1->Update(closed);
    v1->Begin(open);
    before = v1->History(std::nullopt);
  }
  ASSERT_EQ(Versions(path), "1");
  { EXPECT_EQ(OpenSqliteRegister(path)->History(std::nullopt), before); }

  const auto later =
      WithStep("ALTER TABLE refund_attempt ADD COLUMN till_no INTEGER NOT NULL DEFAULT 0");
  {
    auto reg = OpenSqliteRegister(path, later);
    EXPECT_EQ(reg->History(std::nullopt), before);
    RefundAttempt third = SampleAttempt(3);
    reg->Begin(third);
    EXPECT_EQ(reg->Unfinished(third.PrinterFmin).size(), 2u);
  }
  EXPECT_EQ(Versions(path), VersionsUpTo(later.size()));  // one row per step

  // The program of before does not write into the newer file.
  const std::string bytes = ReadFile(path);
  EXPECT_THROW(OpenSqliteRegister(path), RegisterError);
  EXPECT_EQ(ReadFile(path), bytes);
}

TEST(RegisterMigration, AFailingStepLeavesTheFileAsItWas) {
  TempDir dir;
  const std::string path = dir.File("storno-refunds.db");
  RefundAttempt a = SampleAttempt(4);
  { OpenSqliteRegister(path)->Begin(a); }
  const std::string versions = Versions(path);

  // The step's first statement succeeds, its second fails: the whole step is undone.
  const auto broken = WithStep("CREATE TABLE till (no INTEGER); INSERT INTO nowhere VALUES (1)");
  try {
    OpenSqliteRegister(path, broken);
    ADD_FAILURE() << "opened";
  } catch (const RegisterError& e) {
    EXPECT_EQ(e.kind(), RegisterError::Kind::Open);
    EXPECT_NE(std::string(e.what()).find("no such table: nowhere"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Versions(path), versions);
  EXPECT_EQ(QueryText(path, "SELECT count(*) FROM sqlite_schema WHERE name = 'till'"), "0");
  auto reg = OpenSqliteRegister(path);
  EXPECT_EQ(reg->History(std::nullopt).at(0).Id, a.Id);
}
