/*
 * Wraps another refund register and makes it throw a write RegisterError on demand. Two atomic
 * counters, settable by the test while other threads write, say how many of the next answer
 * records and closing updates fail. A refused call throws before forwarding, so the wrapped
 * register never sees that write; every other call passes straight through.
 */
#pragma once

#include <atomic>
#include <memory>
#include <stdexcept>

#include "register/RefundRegister.h"

// A register that refuses some of its next writes, as a server that went away for a moment
// would: the next `answerRefusals` answers of requests, and the next `closeRefusals` records of
// a closed refund. Everything else goes to the register it wraps.
class FailingRegister final : public refreg::RefundRegister {
 public:
  explicit FailingRegister(std::unique_ptr<refreg::RefundRegister> inner)
      : inner_(std::move(inner)) {}
  std::atomic<int> answerRefusals = 0;
  std::atomic<int> closeRefusals = 0;

  int64_t Begin(refreg::RefundAttempt& a) override { return inner_->Begin(a); }
  void Update(const refreg::RefundAttempt& a) override {
    // Updates in any other state pass without touching closeRefusals.
    if (a.State == refreg::AttemptState::Closed) Refuse(closeRefusals);
    inner_->Update(a);
  }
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
    // Every FinishRequest counts against answerRefusals, whatever state it records.
    Refuse(answerRefusals);
    inner_->FinishRequest(requestId, state, status, response, attemptId);
  }
  std::optional<refreg::RefundRequest> FindRequest(const std::string& requestId) override {
    return inner_->FindRequest(requestId);
  }
  int ReleaseRunningRequests(const std::string& host) override {
    return inner_->ReleaseRunningRequests(host);
  }
  std::string RegisterId() override { return inner_->RegisterId(); }
  std::string Describe() const override { return inner_->Describe(); }

 private:
  static void Refuse(std::atomic<int>& refusals) {
    // fetch_sub returns the old value. With answerRefusals at 2, the first two calls see 2 and 1
    // and throw. The third sees 0, passes and leaves -1, which the next line puts back to 0 so the
    // counter never drifts negative.
    if (refusals.fetch_sub(1) > 0)
      throw refreg::RegisterError(refreg::RegisterError::Kind::Write,
                                  "server closed the connection", true);
    refusals = 0;
  }

  std::unique_ptr<refreg::RefundRegister> inner_;
};
