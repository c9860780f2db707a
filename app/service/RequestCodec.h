#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/service/ErrorCatalogue.h"
#include "refund/RefundItem.h"

// A refund request as the caller sent it. Each question a refund may ask has its field; a field
// left out means the caller gave no answer to it.
struct TRefundRequestBody {
  int32_t Receipt = 0;
  std::optional<char> Reason;                   // 'O', 'R' or 'T'
  std::optional<int64_t> CreditNote;            // the new credit note's number (an invoice)
  std::vector<TRefundItem> Items;               // none: all that is still refundable
  std::optional<bool> CashOnlyConfirmed;        // paid back in cash though paid otherwise
  std::optional<bool> CashExceedsConfirmed;     // more than the cash in the drawer
  std::optional<bool> NumberMismatchConfirmed;  // the journal names another receipt number
  // Refund a receipt refunded already: the number of its newest refund receipt as the caller
  // saw it, so that a request made before another refund cannot repeat one blindly.
  std::optional<int32_t> Again;
  std::string RequestId;
  // The body in one canonical form (keys sorted, no blanks): what "the same body" compares.
  std::string Canonical;
};

// Reads the body of POST /v1/refunds: a JSON object with only the known fields, each of its
// type; anything else is a 400 naming what is wrong.
std::variant<TRefundRequestBody, TServiceError> DecodeRefundRequest(const std::string& body);
