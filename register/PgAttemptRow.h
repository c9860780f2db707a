#pragma once

#include "register/AttemptColumns.h"
#include "register/PgConnection.h"
#include "register/RefundAttempt.h"

namespace refreg {

// How a RefundAttempt maps to a row of refund_attempt on the server.

// The caller's columns (CallerColumnList) as parameters $1..$N.
PgParams CallerParams(const RefundAttempt& a);

// Reads row `row` of a result of AttemptSelectList.
RefundAttempt ReadPgAttempt(const PgResult& result, int row);

}  // namespace refreg
