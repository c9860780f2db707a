#pragma once

#include <string>

#include "register/AttemptColumns.h"
#include "register/RefundAttempt.h"
#include "register/SqliteConnection.h"

namespace refreg {

// How a RefundAttempt maps to a row of refund_attempt in the SQLite store.

// Binds the caller's columns (CallerColumnList) to ?1..?N.
void BindCallerFields(Statement& statement, const RefundAttempt& a);

// Reads a row of AttemptSelectList.
RefundAttempt ReadAttempt(const Statement& row);

}  // namespace refreg
