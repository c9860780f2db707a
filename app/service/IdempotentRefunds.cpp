#include "app/service/IdempotentRefunds.h"

#include "app/FileLogger.h"
#include "app/service/AccessToken.h"
#include "app/service/ResponseCodec.h"
#include "base/StrResUnit.h"
#include "register/RefundRegister.h"

namespace {

THttpAnswer ErrorAnswer(const TServiceError& e) {
  return {e.Status, ErrorJson(e), e.RetryAfterSeconds};
}

THttpAnswer RegisterFailure(const std::exception& e) {
  TServiceError error = CoreFailure(msgRegisterError, e.what());
  return ErrorAnswer(error);
}

}  // namespace

THttpAnswer TIdempotentRefunds::Handle(const TRefundRequestBody& request, const TRun& run) {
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
    answer = {ErrorAnswer(ServiceError("internal", e.what())), false, 0};
  }
  // A run that reached no attempt (the device was busy) keeps the one an earlier run reached.
  if (answer.AttemptId == 0) answer.AttemptId = stored.AttemptId;
  try {
    store_.FinishRequest(request.RequestId,
                         answer.Final ? refreg::RequestState::Done : refreg::RequestState::Retry,
                         answer.Answer.Status, answer.Answer.Body, answer.AttemptId);
  } catch (const std::exception& e) {
    // The refund's own record is its attempt, which the register holds; the answer goes out
    // all the same. The key stays running: the same request is answered 409 until the next
    // start of the service lets it run again, when the register's attempt settles it.
    LogError("The answer of refund request " + request.RequestId +
             " was not recorded: " + e.what());
  }
  return answer.Answer;
}

void TIdempotentRefunds::ReleaseLeftRunning() {
  int released = 0;
  try {
    released = store_.ReleaseRunningRequests(host_);
  } catch (const std::exception& e) {
    LogError("Refund requests left running not released: " + std::string(e.what()));
  }
  if (released > 0)
    LogMessage(std::to_string(released) +
               " refund request(s) left running by an earlier service wait for their retry");
}
