#pragma once

#include <windows.h>

#include "refund/HistoryList.h"

// The register's list of refunds for the operator and for the manager closing the day, as a
// modal window: a day choice (today at first, or all days) narrows the rows to one day and shows
// what that day's closed refunds paid back per reason and currency; a field narrows them to the
// receipt numbers beginning with what is typed; a click on a column's heading sorts by it (again:
// the other way). "&Запис..." saves the rows shown, in the order shown, as a CSV file. Enter (or
// a double click) on a row closes the list and gives that row's receipt number; Enter in the
// field, the first row shown; Escape, "Затвори" or the close box give 0.
int ShowHistoryDialog(HWND owner, const THistoryList& list);
