#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/service/ErrorCatalogue.h"
#include "app/service/ServiceDesk.h"
#include "refund/RefundPayout.h"
#include "register/RefundAttempt.h"

// The service's JSON answers, UTF-8 (the core's cp1251 texts converted at this border). Money is
// in euro as numbers with two decimals at most, beside the same figure in cents.

// {"error": code, "message": Bulgarian text, "detail": technical text, "field"?: name}
std::string ErrorJson(const TServiceError& error);

// GET /v1/receipts/{n}: the receipt's text, its refund plan with what it pays out in each
// currency, and what the register knows of it: every closed refund and their total.
std::string ReceiptJson(int32_t recieptNo, const TReceiptLookup& found);

// POST /v1/refunds succeeded: the refund receipt's number, the amount paid back (in each
// currency as `payout` says, when given: PayoutOf the run's plan; else in euro), the register's
// row, and what the run resolved first (cp1251 notices).
std::string RefundJson(const refreg::RefundAttempt& attempt,
                       const std::vector<std::string>& notices,
                       const std::vector<TPayout>& payout = {});

// GET /v1/refunds: the register's rows, newest first, and the same as the history command's text.
std::string HistoryJson(std::optional<int32_t> recieptNo,
                        const std::vector<refreg::RefundAttempt>& attempts);

// GET /v1/health.
std::string HealthJson(const std::string& version, const std::string& port,
                       const std::optional<TPrinterIdentity>& printer,
                       const std::string& printerState, const std::string& store);
