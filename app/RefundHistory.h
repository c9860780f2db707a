#pragma once

#include <string>
#include <vector>

#include "register/RefundAttempt.h"

// The register's attempts as the operator reads them (cp1251), one a line under a heading:
// date, receipt, reason, refund receipt number, amount paid back, state.
std::string FormatRefundHistory(const std::vector<refreg::RefundAttempt>& attempts);

// The state in the operator's words.
std::string StateText(refreg::AttemptState state);
