#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "refund/HistoryList.h"

// The history list's rows as the dialog shows them, decided without a window: the order a click
// on a column's heading gives and the rows the day and the number typed leave.

// Every row of the list, by the column's value: numbers and amounts as numbers, the date by its
// "YYYY-MM-DD HH:MM:SS", the rest by their text. Of two equal values the newer counts as the
// greater, so descending keeps the register's newest-first order among equals.
std::vector<std::size_t> SortedHistoryRows(const THistoryList& list, std::size_t column,
                                           bool descending);

// Of `order`, in its order, the rows made on `day` ("": every day) whose receipt number begins
// with `digits` (blanks around it ignored; empty: every number).
std::vector<std::size_t> FilteredHistoryRows(const THistoryList& list,
                                             const std::vector<std::size_t>& order,
                                             const std::string& day, const std::string& digits);
