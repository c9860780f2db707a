#pragma once

#include <string>

#include "app/RefundPlan.h"

// The plan as the operator reads it under the receipt: the articles as they will be printed, in
// euro, the discounts, the total, the payments and what is paid back in cash; for a receipt in
// leva also the leva figures and the rate. Lines end with CR LF; cp1251.
std::string RefundPlanText(const TRefundPlan& plan);
