#pragma once

#include <string>

#include "base/CustomMessages.h"

// An answer of the service that is not a success: a stable code for programs, the HTTP status
// that fits, the operator's text (Bulgarian, UTF-8), the technical text (English), and where it
// applies the request field it concerns and how long to wait before trying again.
struct TServiceError {
  int Status = 500;
  std::string Code;
  std::string Message;   // UTF-8
  std::string Detail;    // UTF-8
  std::string Field;     // the field of the request it concerns, "" when none
  std::string Recovery;  // what the next request does about it, "" when nothing
  int RetryAfterSeconds = 0;
  // The same request may get another answer later (the device, the register or another run
  // stands in the way): such an answer is not kept as the request's final one.
  bool Retryable = false;
};

// The service's own errors, by code: "bad_json", "body_too_large", "unknown_field",
// "wrong_type", "missing_field", "unauthorized", "not_found", "invalid_receipt_number",
// "question_unanswered", "question_declined", "again_stale", "request_id_reused",
// "request_in_progress", "printer_busy", "shutting_down", "internal", "cash_insufficient". `detail`
// and `field` complete it.
TServiceError ServiceError(const std::string& code, const std::string& detail,
                           const std::string& field = "");

// A failure of the search or the refund, by its kind, with the refund layer's operator text
// (cp1251) as the message and its technical text as the detail: "receipt_not_found",
// "invalid_receipt_number", "already_refunded", "refund_in_progress", "cannot_be_printed",
// "printer_unreachable", "printer_failure", "outcome_in_doubt", "register_unavailable",
// "cash_insufficient".
TServiceError CoreFailure(TFailureKind kind, const std::string& userText,
                          const std::string& technical);
inline TServiceError CoreFailure(const EUserMsgError& e) {
  return CoreFailure(e.Kind(), e.UserMsg(), e.Message());
}
