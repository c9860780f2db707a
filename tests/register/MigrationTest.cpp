#include <gtest/gtest.h>

#include <vector>

#include "RegisterStores.h"

using namespace refreg;

namespace {

// The store's steps followed by one more.
template <class Store>
std::vector<Migration> WithStep(const char* sql) {
  std::vector<Migration> steps(Store::Steps().begin(), Store::Steps().end());
  steps.push_back({static_cast<int>(steps.size()) + 1, sql});
  return steps;
}

std::string VersionsUpTo(size_t last) {
  std::string text = "1";
  for (size_t v = 2; v <= last; ++v) text += "," + std::to_string(v);
  return text;
}

template <class Store>
using RegisterMigration = StoreTest<Store>;
TYPED_TEST_SUITE(RegisterMigration, BothStores, StoreNames);

}  // namespace

TYPED_TEST(RegisterMigration, StepsAreNumberedFromOne) {
  int expected = 1;
  for (const Migration& step : TypeParam::Steps()) EXPECT_EQ(step.Version, expected++);
}

TYPED_TEST(RegisterMigration, TheSchemaIsMadeAtTheFirstOpenAndASecondOpenChangesNothing) {
  EXPECT_FALSE(this->store_.HasTable("refund_attempt"));
  { this->store_.Open(); }
  const std::string versions = this->store_.Versions();
  EXPECT_EQ(versions, VersionsUpTo(TypeParam::Steps().size()));
  const std::string applied = this->store_.Value("SELECT applied_at FROM schema_version");
  { this->store_.Open(); }
  EXPECT_EQ(this->store_.Versions(), versions);
  EXPECT_EQ(this->store_.Value("SELECT applied_at FROM schema_version"), applied);
}

TYPED_TEST(RegisterMigration, AStoreAtVersionOneTakesTheLaterStepsAndKeepsItsAttempts) {
  auto& store = this->store_;
  std::vector<RefundAttempt> before;
  {
    auto v1 = store.Open(TypeParam::Steps().first(1));
    RefundAttempt closed = SampleAttempt(1), open = SampleAttempt(2);
    v1->Begin(closed);
    closed.State = AttemptState::Closed;
    v1->Update(closed);
    v1->Begin(open);
    before = v1->History(std::nullopt);
  }
  ASSERT_EQ(store.Versions(), "1");
  { EXPECT_EQ(store.Open()->History(std::nullopt), before); }

  const auto later = WithStep<TypeParam>(
      "ALTER TABLE refund_attempt ADD COLUMN till_no INTEGER NOT NULL DEFAULT 0");
  {
    auto reg = store.Open(later);
    EXPECT_EQ(reg->History(std::nullopt), before);
    RefundAttempt third = SampleAttempt(3);
    reg->Begin(third);
    EXPECT_EQ(reg->Unfinished(third.PrinterFmin).size(), 2u);
  }
  EXPECT_EQ(store.Versions(), VersionsUpTo(later.size()));  // one row per step

  // The program of before does not write into the newer store.
  try {
    store.Open();
    ADD_FAILURE() << "opened";
  } catch (const RegisterError& e) {
    EXPECT_EQ(e.kind(), RegisterError::Kind::Open);
    EXPECT_NE(std::string(e.what()).find("is newer"), std::string::npos) << e.what();
  }
  EXPECT_EQ(store.Versions(), VersionsUpTo(later.size()));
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
  EXPECT_EQ(store.Versions(), versions);
  EXPECT_FALSE(store.HasTable("till"));
  auto reg = store.Open();
  EXPECT_EQ(reg->History(std::nullopt).at(0).Id, a.Id);
}

TYPED_TEST(RegisterMigration, ARegisterOfANewerVersionIsRefusedUntouched) {
  auto& store = this->store_;
  { store.Open(); }
  store.Value("INSERT INTO schema_version VALUES (99, '2030-01-01 00:00:00')");
  const std::string versions = store.Versions();
  try {
    store.Open();
    ADD_FAILURE() << "opened";
  } catch (const RegisterError& e) {
    EXPECT_EQ(e.kind(), RegisterError::Kind::Open);
    EXPECT_NE(std::string(e.what()).find("version 99 is newer"), std::string::npos) << e.what();
  }
  EXPECT_EQ(store.Versions(), versions);
}
