#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "app/service/RequestCodec.h"

namespace refreg {
class RefundRegister;
}

// An answer as it goes out: status, body (UTF-8 JSON) and, for a busy answer, when to retry.
struct THttpAnswer {
  int Status = 200;
  std::string Body;
  int RetryAfterSeconds = 0;
};

// What a refund run answered, and whether that answer is final (kept for good) or may change
// when the same request comes again (the device or the register stood in the way, or the
// outcome is in doubt until the recovery settles it).
struct TRunAnswer {
  THttpAnswer Answer;
  bool Final = true;
  int64_t AttemptId = 0;
};

// The same request is never run twice: each refund request is kept in the register under the
// caller's requestId with the hash of its body. A new key runs; the same key and body again gets
// the kept answer, or 409 while the first run goes on; an answer that may change is run again
// (the recovery then finishes the interrupted refund and answers its final result); the same key
// with another body is 422.
class TIdempotentRefunds {
 public:
  TIdempotentRefunds(refreg::RefundRegister& store, std::string host)
      : store_(store), host_(std::move(host)) {}

  // Runs the request; previousAttempt is the attempt an earlier run of the same request led to
  // (0: none), whose answer could still change.
  using TRun = std::function<TRunAnswer(int64_t previousAttempt)>;
  THttpAnswer Handle(const TRefundRequestBody& request, const TRun& run);

  // Requests an earlier service of this host left running wait for their retry.
  void ReleaseLeftRunning();

 private:
  void Record(const std::string& requestId, const TRunAnswer& answer);
  // Gives the register an answer it could not take before, so that the same key is not held
  // running until the service starts again.
  void RecordLeftOver(const std::string& requestId);

  refreg::RefundRegister& store_;
  std::string host_;
  std::mutex mutex_;
  std::map<std::string, TRunAnswer> unrecorded_;
};
