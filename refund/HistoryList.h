#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace refreg {
struct RefundAttempt;
}

// One refund attempt as a row of the history list: its cells (cp1251) and the receipt it
// refunded, which the operator can search again from the list.
struct THistoryRow {
  std::vector<std::string> Cells;
  int32_t RecieptNo = 0;
  bool operator==(const THistoryRow&) const = default;
};

// The register's list for the window: column headings and the rows, newest first.
struct THistoryList {
  std::vector<std::string> Headings;
  std::vector<THistoryRow> Rows;
  std::string Empty;  // what the list says when it has no row
  std::string Total;  // what the closed refunds listed paid back together; "" with no row
};

// The columns: date, receipt, reason, refund receipt, amount paid back, state; a repeated refund
// says so after its state.
THistoryList MakeHistoryList(const std::vector<refreg::RefundAttempt>& attempts);
