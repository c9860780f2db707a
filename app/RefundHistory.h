#pragma once

#include <string>
#include <vector>

#include "register/RefundAttempt.h"

// The register's attempts as the operator reads them (cp1251), one a line under a heading:
// date, receipt, reason, refund receipt number, amount paid back, state, the articles it took
// ("1:2.000;3:1.000": number on the receipt and quantity).
std::string FormatRefundHistory(const std::vector<refreg::RefundAttempt>& attempts);

// The state in the operator's words.
std::string StateText(refreg::AttemptState state);
