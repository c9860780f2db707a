#pragma once

#include <string>

#include "refund/RefundPlan.h"

// The request data the printer driver builds for a step of the plan, from the driver's own text
// rules (escaping, number formats), so that the plan knows each request's size before anything
// is sent.
std::string RequestOf(const TPlanStep& step);

// The request that opens the refund receipt with its references (the reason is one letter).
std::string OpenRequestOf(const TRecieptHeader& header);

// Fills plan.Problems from the steps: what the printer would refuse, each naming its item.
void FindProblems(TRefundPlan& plan);
