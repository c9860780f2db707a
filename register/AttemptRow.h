#pragma once

#include <string>

#include "register/RefundAttempt.h"
#include "register/SqliteConnection.h"

namespace refreg {

// How a RefundAttempt maps to a row of refund_attempt, in one place.

// The columns the caller writes (all but id, started_at, ended_at and state), in the order
// BindCallerFields binds them to ?1..?N.
std::string CallerColumnList();    // "printer_fmin, printer_serial, ..."
std::string CallerPlaceholders();  // "?1, ?2, ..."
std::string CallerAssignments();   // "printer_fmin = ?1, ..."
int CallerColumnCount();
void BindCallerFields(Statement& statement, const RefundAttempt& a);

// The select list that ReadAttempt reads: id, started_at, ended_at, the caller's columns, state.
std::string AttemptSelectList();
RefundAttempt ReadAttempt(const Statement& row);

}  // namespace refreg
