#pragma once

#include <string>
#include <vector>

#include "refund/RefundPlan.h"
#include "register/RefundAttempt.h"

// The plan as the operator reads it under the receipt: the articles as they will be printed, in
// euro, the discounts, the total, the payments and what is paid back in cash; for a receipt in
// leva also the leva figures and the rate. `closed` are the register's closed refunds of the
// receipt, oldest first: each is listed with the total paid back, and when they left nothing the
// text says that nothing is paid back and shows the repeat apart. Lines end with CR LF; cp1251.
std::string RefundPlanText(const TRefundPlan& plan,
                           const std::vector<refreg::RefundAttempt>& closed = {});
