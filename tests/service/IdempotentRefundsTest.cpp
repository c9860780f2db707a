// The same refund request is run once, even when the register could not keep its answer.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "app/service/IdempotentRefunds.h"
#include "register/OpenRegister.h"
#include "register/RefundRegister.h"

namespace {

// A register whose next answers are refused, as by a server that went away for a moment.
class RefusingAnswers final : public refreg::RefundRegister {
 public:
  explicit RefusingAnswers(std::unique_ptr<refreg::RefundRegister> inner)
      : inner_(std::move(inner)) {}
  int refusals = 0;

  int64_t Begin(refreg::RefundAttempt& a) override { return inner_->Begin(a); }
  void Update(const refreg::RefundAttempt& a) override { inner_->Update(a); }
  std::optional<refreg::RefundAttempt> LastClosed(const std::string& fmin,
                                                  int32_t receiptNo) override {
    return inner_->LastClosed(fmin, receiptNo);
  }
  std::vector<refreg::RefundAttempt> Unfinished(const std::string& fmin) override {
    return inner_->Unfinished(fmin);
  }
  std::vector<refreg::RefundAttempt> History(std::optional<int32_t> receiptNo) override {
    return inner_->History(receiptNo);
  }
  refreg::RequestClaim ClaimRequest(const refreg::RefundRequest& request) override {
    return inner_->ClaimRequest(request);
  }
  void FinishRequest(const std::string& requestId, refreg::RequestState state, int32_t status,
                     const std::string& response, int64_t attemptId) override {
    if (refusals > 0) {
      --refusals;
      throw std::runtime_error("server closed the connection");
    }
    inner_->FinishRequest(requestId, state, status, response, attemptId);
  }
  std::optional<refreg::RefundRequest> FindRequest(const std::string& requestId) override {
    return inner_->FindRequest(requestId);
  }
  int ReleaseRunningRequests(const std::string& host) override {
    return inner_->ReleaseRunningRequests(host);
  }
  std::string Describe() const override { return inner_->Describe(); }

 private:
  std::unique_ptr<refreg::RefundRegister> inner_;
};

TRefundRequestBody Request(const std::string& id) {
  TRefundRequestBody request;
  request.RequestId = id;
  request.Receipt = 1004;
  request.Canonical = R"({"receipt":1004,"requestId":")" + id + R"("})";
  return request;
}

}  // namespace

TEST(IdempotentRefunds, AnAnswerTheRegisterRefusedIsKeptAndTheRequestIsNotRunAgain) {
  RefusingAnswers store(refreg::OpenRefundRegister(":memory:"));
  TIdempotentRefunds requests(store, "desk-1");
  int runs = 0;
  const auto run = [&](int64_t) {
    ++runs;
    return TRunAnswer{{201, R"({"refundReceipt":77})", 0}, true, 0};
  };

  store.refusals = 1;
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
  RefusingAnswers store(refreg::OpenRefundRegister(":memory:"));
  TIdempotentRefunds requests(store, "desk-1");
  int runs = 0;
  const auto run = [&](int64_t) {
    ++runs;
    return TRunAnswer{{201, "{}", 0}, true, 0};
  };

  store.refusals = 2;
  EXPECT_EQ(requests.Handle(Request("k-2"), run).Status, 201);
  EXPECT_EQ(requests.Handle(Request("k-2"), run).Status, 409);
  EXPECT_EQ(requests.Handle(Request("k-2"), run).Status, 201);
  EXPECT_EQ(runs, 1);
}
