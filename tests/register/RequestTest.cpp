// The service's refund requests under the caller's key, on both stores: one run per key, the
// answer kept, a retry of an answer that may change, and two callers with one key at once.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>

#include "RegisterStores.h"

using namespace refreg;

namespace {

RefundRequest Request(const std::string& id, char hashDigit = 'a',
                      const std::string& host = "till-1") {
  RefundRequest r;
  r.RequestId = id;
  r.BodyHash = std::string(64, hashDigit);
  r.ReceiptNo = 1001;
  r.Host = host;
  return r;
}

template <class Store>
using RegisterRequests = StoreTest<Store>;
TYPED_TEST_SUITE(RegisterRequests, BothStores, StoreNames);

}  // namespace

TYPED_TEST(RegisterRequests, AKeyRunsOnceAndKeepsItsAnswerWithTheAttempt) {
  auto reg = this->store_.Open();
  const RequestClaim first = reg->ClaimRequest(Request("pos-1 \xD0\x90"));
  ASSERT_TRUE(first.Claimed);
  EXPECT_EQ(first.Record.State, RequestState::Running);
  EXPECT_EQ(first.Record.CreatedAt.size(), 19u);

  const RequestClaim meanwhile = reg->ClaimRequest(Request("pos-1 \xD0\x90"));
  EXPECT_FALSE(meanwhile.Claimed);
  EXPECT_EQ(meanwhile.Record.State, RequestState::Running);

  RefundAttempt a = SampleAttempt(1001);
  reg->Begin(a);
  const std::string body = "{\"refundReceipt\":17,\"text\":\"\xD0\x9E\xD0\xBA\"}";
  reg->FinishRequest("pos-1 \xD0\x90", RequestState::Done, 201, body, a.Id);

  // Another connection, as after a restart of the service.
  auto again = this->store_.Open();
  const RequestClaim later = again->ClaimRequest(Request("pos-1 \xD0\x90"));
  EXPECT_FALSE(later.Claimed);
  EXPECT_EQ(later.Record.State, RequestState::Done);
  EXPECT_EQ(later.Record.Status, 201);
  EXPECT_EQ(later.Record.Response, body);
  EXPECT_EQ(later.Record.AttemptId, a.Id);
  EXPECT_EQ(again->FindRequest("pos-1 \xD0\x90"), later.Record);
  EXPECT_FALSE(again->FindRequest("pos-2").has_value());
  // A finished request is not finished twice.
  EXPECT_THROW(again->FinishRequest("pos-1 \xD0\x90", RequestState::Done, 409, "{}", 0),
               RegisterError);
}

TYPED_TEST(RegisterRequests, AnAnswerThatMayChangeIsTakenUpOnlyByTheSameBody) {
  auto reg = this->store_.Open();
  ASSERT_TRUE(reg->ClaimRequest(Request("k")).Claimed);
  reg->FinishRequest("k", RequestState::Retry, 502, "{\"error\":\"outcome_in_doubt\"}", 0);

  const RequestClaim other = reg->ClaimRequest(Request("k", 'b'));
  EXPECT_FALSE(other.Claimed);
  EXPECT_EQ(other.Record.BodyHash, std::string(64, 'a'));

  const RequestClaim same = reg->ClaimRequest(Request("k", 'a', "till-2"));
  ASSERT_TRUE(same.Claimed);
  EXPECT_EQ(same.Record.State, RequestState::Running);
  EXPECT_EQ(same.Record.Host, "till-2");
  EXPECT_FALSE(reg->ClaimRequest(Request("k")).Claimed);  // running again: once at a time
}

TYPED_TEST(RegisterRequests, RequestsLeftRunningByThisHostWaitForARetry) {
  auto reg = this->store_.Open();
  ASSERT_TRUE(reg->ClaimRequest(Request("mine-1")).Claimed);
  ASSERT_TRUE(reg->ClaimRequest(Request("mine-2")).Claimed);
  ASSERT_TRUE(reg->ClaimRequest(Request("theirs", 'a', "till-9")).Claimed);
  reg->FinishRequest("mine-2", RequestState::Done, 201, "{}", 0);

  EXPECT_EQ(reg->ReleaseRunningRequests("till-1"), 1);
  EXPECT_EQ(reg->FindRequest("mine-1")->State, RequestState::Retry);
  EXPECT_EQ(reg->FindRequest("mine-2")->State, RequestState::Done);
  EXPECT_EQ(reg->FindRequest("theirs")->State, RequestState::Running);
  EXPECT_TRUE(reg->ClaimRequest(Request("mine-1")).Claimed);
}

TYPED_TEST(RegisterRequests, TwoCallersWithOneKeyAtOnceOneClaimsIt) {
  constexpr int kCallers = 4;
  std::vector<std::unique_ptr<RefundRegister>> stores;
  for (int i = 0; i < kCallers; ++i) stores.push_back(this->store_.Open());
  for (int round = 0; round < 5; ++round) {
    const std::string key = "race-" + std::to_string(round);
    std::atomic<int> claimed{0};
    std::barrier start(kCallers);
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i) {
      callers.emplace_back([&, i] {
        start.arrive_and_wait();
        if (stores[static_cast<size_t>(i)]->ClaimRequest(Request(key)).Claimed) ++claimed;
      });
    }
    for (auto& t : callers) t.join();
    EXPECT_EQ(claimed.load(), 1) << key;
  }
}
