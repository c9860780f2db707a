#pragma once

#include "refund/RefundPlan.h"

// Which payments go in their currency, which one pays the rest in cash, and what each pays of
// the total. Adds a cash payment for the rest when the receipt has none in the printer's own
// currency, and recomputes the payments' requests.
void ArrangePayments(TRefundPlan& plan, bool printerTakesCurrency);
