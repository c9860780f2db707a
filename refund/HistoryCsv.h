#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "refund/HistoryList.h"

// The rows of the history list, in the order given, as a CSV file for office programs set to
// Bulgarian: UTF-8 with a byte-order mark (without it they read the bytes as the system's code
// page), ';' between fields and a decimal comma (what such a program takes for a number there;
// the one place where the program writes no decimal point), CR LF after every line, a heading
// row first. The amount paid back is a bare number with its currency in the next column, so that
// it adds up; a field holding ';', '"', CR or LF is quoted, its quotes doubled.
std::string HistoryCsv(const THistoryList& list, const std::vector<std::size_t>& rows);
