// The same refund request is run once, even when the register could not keep its answer.
#include <gtest/gtest.h>

#include "FailingRegister.h"
#include "app/service/IdempotentRefunds.h"
#include "register/OpenRegister.h"

namespace {

// Builds a refund body for receipt 1004 whose canonical JSON embeds the id, so two calls with the
// same id give identical requests.
TRefundRequestBody Request(const std::string& id) {
  TRefundRequestBody request;
  request.RequestId = id;
  request.Receipt = 1004;
  request.Canonical = R"({"receipt":1004,"requestId":")" + id + R"("})";
  return request;
}

}  // namespace

TEST(IdempotentRefunds, AnAnswerTheRegisterRefusedIsKeptAndTheRequestIsNotRunAgain) {
  FailingRegister store(refreg::OpenRefundRegister(":memory:"));
  TIdempotentRefunds requests(store, "desk-1");
  int runs = 0;
  // Counts how often the refund actually runs; each run returns the same 201 answer, so a repeat
  // can only show up in runs.
  const auto run = [&](int64_t) {
    ++runs;
    return TRunAnswer{{201, R"({"refundReceipt":77})", 0}, true, 0};
  };

  // The register refuses to store the first answer once; the second Handle must still return that
  // answer, leave runs at 1 and find the request Done.
  store.answerRefusals = 1;
  EXPECT_EQ(requests.Handle(Request("k-1"), run).Status, 201);
  // The same request again: the first answer, not a second refund and not "still running".
  const THttpAnswer again = requests.Handle(Request("k-1"), run);
  EXPECT_EQ(again.Status, 201);
  EXPECT_EQ(again.Body, R"({"refundReceipt":77})");
  EXPECT_EQ(runs, 1);
  ASSERT_TRUE(store.FindRequest("k-1"));
  EXPECT_EQ(store.FindRequest("k-1")->State, refreg::RequestState::Done);
}

TEST(IdempotentRefunds, WhileTheRegisterStillRefusesTheSameRequestWaitsWithoutRunning) {
  FailingRegister store(refreg::OpenRefundRegister(":memory:"));
  TIdempotentRefunds requests(store, "desk-1");
  int runs = 0;
  const auto run = [&](int64_t) {
    ++runs;
    return TRunAnswer{{201, "{}", 0}, true, 0};
  };

  // With two refusals, the second Handle answers 409 and the third returns the 201, while runs
  // stays at 1 throughout.
  store.answerRefusals = 2;
  EXPECT_EQ(requests.Handle(Request("k-2"), run).Status, 201);
  EXPECT_EQ(requests.Handle(Request("k-2"), run).Status, 409);
  EXPECT_EQ(requests.Handle(Request("k-2"), run).Status, 201);
  EXPECT_EQ(runs, 1);
}
