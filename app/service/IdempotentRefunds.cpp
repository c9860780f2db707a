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
  try {
    store_.FinishRequest(request.RequestId,
                         answer.Final ? refreg::RequestState::Done : refreg::RequestState::Retry,
                         answer.Answer.Status, answer.Answer.Body, answer.AttemptId);
  } catch (const std::exception& e) {
    // The refund's own record is the attempt; the answer goes out all the same, and the next
    // request with this key finds the register's answer through the recovery.
    LogError("The answer of refund request " + request.RequestId +
             " was not recorded: " + e.what());
  }
  return answer.Answer;
}

void TIdempotentRefunds::ReleaseLeftRunning() {
  const int released = store_.ReleaseRunningRequests(host_);
  if (released > 0)
    LogMessage(std::to_string(released) +
               " refund request(s) left running by an earlier service wait for their retry");
}
