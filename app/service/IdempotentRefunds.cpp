/*
 * Keeps refund requests idempotent through the refund register. Handle claims the requestId
 * together with a hash of the canonical body, answers repeats from what the register holds, and
 * otherwise runs the refund and records its answer as final or retryable. An answer the register
 * fails to take is held in unrecorded_ under mutex_. It is handed over again the next time the
 * same requestId arrives, before that request's claim.
 */
#include "app/service/IdempotentRefunds.h"

#include "app/service/ResponseCodec.h"
#include "base/FileLogger.h"
#include "base/Sha256.h"
#include "base/StrResUnit.h"
#include "register/RefundRegister.h"

namespace {

THttpAnswer ErrorAnswer(const TServiceError& e) {
  return {e.Status, ErrorJson(e), e.RetryAfterSeconds};
}

// A register that cannot be read or written answers 503 with a 5-second retry, through
// CoreFailure's register_unavailable case.
THttpAnswer RegisterFailure(const std::exception& e) {
  TServiceError error =
      CoreFailure(TFailureKind::RegisterUnavailable, msgRegisterUnavailable, e.what());
  return ErrorAnswer(error);
}

}  // namespace

THttpAnswer TIdempotentRefunds::Handle(const TRefundRequestBody& request, const TRun& run) {
  // Flushed before the claim, so that the register holds any answer kept back from an earlier run
  // before it decides on this one.
  RecordLeftOver(request.RequestId);
  refreg::RefundRequest record;
  record.RequestId = request.RequestId;
  record.BodyHash = Sha256Hex(request.Canonical);
  record.ReceiptNo = request.Receipt;
  record.Host = host_;
  refreg::RequestClaim claim;
  try {
    claim = store_.ClaimRequest(record);
  } catch (const std::exception& e) {
    return RegisterFailure(e);
  }
  const refreg::RefundRequest& stored = claim.Record;
  // Not claimed: a different body under the same key is refused; a finished request replays its
  // stored status and body; any other state counts as still running.
  if (!claim.Claimed) {
    if (stored.BodyHash != record.BodyHash)
      return ErrorAnswer(ServiceError(
          "request_id_reused",
          "requestId " + request.RequestId + " was sent with another body first", "requestId"));
    if (stored.State == refreg::RequestState::Done) return {stored.Status, stored.Response, 0};
    return ErrorAnswer(ServiceError("request_in_progress",
                                    "the first request with this requestId is still running"));
  }
  TRunAnswer answer;
  try {
    answer = run(stored.AttemptId);
  } catch (const std::exception& e) {
    // A throwing run answers internal (500) and is not final, so the same request runs again when
    // it is repeated.
    answer = {ErrorAnswer(ServiceError("internal", e.what())), false, 0};
  }
  // A run that reached no attempt (the device was busy) keeps the one an earlier run reached.
  if (answer.AttemptId == 0) answer.AttemptId = stored.AttemptId;
  Record(request.RequestId, answer);
  return answer.Answer;
}

void TIdempotentRefunds::Record(const std::string& requestId, const TRunAnswer& answer) {
  try {
    store_.FinishRequest(requestId,
                         answer.Final ? refreg::RequestState::Done : refreg::RequestState::Retry,
                         answer.Answer.Status, answer.Answer.Body, answer.AttemptId);
  } catch (const std::exception& e) {
    // The refund's own record is its attempt, which the register holds; the answer goes out
    // all the same and is kept here until the register takes it, at the latest when the same
    // request comes again.
    LogError("The answer of refund request " + requestId + " was not recorded: " + e.what());
    // Taken only around the map and after the register call, because RecordLeftOver calls this
    // method with its lock already released.
    std::lock_guard lock(mutex_);
    unrecorded_[requestId] = answer;
  }
}

void TIdempotentRefunds::RecordLeftOver(const std::string& requestId) {
  std::unique_lock lock(mutex_);
  const auto found = unrecorded_.find(requestId);
  if (found == unrecorded_.end()) return;
  const TRunAnswer answer = found->second;
  unrecorded_.erase(found);
  // Released before Record, which locks mutex_ again on failure; std::mutex is not recursive. A
  // second failure simply puts the answer back in the map.
  lock.unlock();
  Record(requestId, answer);
}

void TIdempotentRefunds::ReleaseLeftRunning() {
  int released = 0;
  try {
    // A failure is only logged; the count then stays 0, so nothing is reported as released.
    released = store_.ReleaseRunningRequests(host_);
  } catch (const std::exception& e) {
    LogError("Refund requests left running not released: " + std::string(e.what()));
  }
  if (released > 0)
    LogMessage(std::to_string(released) +
               " refund request(s) left running by an earlier service wait for their retry");
}
