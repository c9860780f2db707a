#pragma once

#include <string>

namespace refreg {

// The columns of refund_attempt, in one place for both stores.

// The columns the caller writes (all but id, started_at, ended_at and state), in the order the
// stores bind them to parameters 1..N.
std::string CallerColumnList();  // "printer_fmin, printer_serial, ..."
int CallerColumnCount();
// The parameters 1..N in the store's notation: mark '?' gives "?1, ?2, ...", '$' "$1, $2, ...".
std::string CallerPlaceholders(char mark = '?');
std::string CallerAssignments(char mark = '?');  // "printer_fmin = ?1, ..."

// The select list that both stores read back: id, started_at, ended_at, the caller's columns,
// state.
std::string AttemptSelectList();

// The states of an unfinished attempt, as an SQL list: "('started', 'opened', 'paid', 'in doubt')".
std::string UnfinishedStatesSql();

}  // namespace refreg
