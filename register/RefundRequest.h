#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace refreg {

// Where a caller's refund request stands. A request runs once at a time; a finished one keeps its
// answer for good; one whose answer may still change (the device failed, the outcome was in
// doubt) waits for the same request to come again.
enum class RequestState { Running, Done, Retry };

const char* RequestStateName(RequestState state);
std::optional<RequestState> RequestStateFromName(std::string_view name);

// One refund request of a program that calls the refund service, kept under the caller's key, so
// that the same request sent again gets the first answer instead of a second refund.
struct RefundRequest {
  std::string RequestId;  // the caller's key (UTF-8, as sent)
  std::string BodyHash;   // SHA-256 of the request's body, 64 lower-case hex digits
  int32_t ReceiptNo = 0;
  RequestState State = RequestState::Running;
  int32_t Status = 0;                // the HTTP status of the answer kept (0 while none)
  std::string Response;              // the answer's body (UTF-8 JSON), "" while none
  int64_t AttemptId = 0;             // the refund attempt it led to (0: none)
  std::string Host;                  // the machine whose service runs it (cp1251)
  std::string CreatedAt, UpdatedAt;  // local "YYYY-MM-DD HH:MM:SS", set by the store

  bool operator==(const RefundRequest&) const = default;
};

// What a claim of a request found: it is the caller's to run now (new, or a retry of one that
// waits for it), or the record another run keeps.
struct RequestClaim {
  bool Claimed = false;
  RefundRequest Record;  // the stored record (of the claim itself when claimed)
};

}  // namespace refreg
