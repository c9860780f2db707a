#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace refreg {
struct RefundAttempt;
}

// The history list's columns, in the order shown.
enum THistoryColumn : std::size_t {
  hcDate,
  hcReceipt,
  hcReason,
  hcRefundReceipt,
  hcCreditNote,
  hcOperator,
  hcPart,
  hcPaidBack,
  hcState,
  hcColumnCount
};

// One refund attempt as a row of the history list: its cells (cp1251, one per column) and the
// receipt it refunded, which the operator can search again from the list; beside them the values
// the list sorts, filters and totals by, so that no one reads a figure back from its text.
struct THistoryRow {
  THistoryRow() = default;
  THistoryRow(std::vector<std::string> cells, int32_t recieptNo)
      : Cells(std::move(cells)), RecieptNo(recieptNo) {}

  std::vector<std::string> Cells;
  int32_t RecieptNo = 0;
  std::string StartedAt;  // "YYYY-MM-DD HH:MM:SS": sorts as it reads
  std::string Day;        // "YYYY-MM-DD", the local day the refund was made
  char Reason = 0;        // 'O', 'R' or 'T'
  int32_t RefundReceiptNo = 0;
  int64_t CreditNoteNo = 0;
  bool Part = false;
  int64_t PaidBackCents = 0;
  // The register records what a refund paid back in euro cents only (a payment in another
  // currency is kept at its euro value), so every row is in euro; the totals still add per
  // currency, and a row in another currency would get a sum of its own.
  std::string Currency = "EUR";
  bool Closed = false;  // only a closed refund is money paid back for certain

  bool operator==(const THistoryRow&) const = default;
};

// The register's list for the window: column headings and the rows, newest first.
struct THistoryList {
  std::vector<std::string> Headings;
  std::vector<THistoryRow> Rows;
  std::string Empty;  // what the list says when it has no row
  std::string Total;  // what the closed refunds listed paid back together; "" with no row
  std::string Today;  // "YYYY-MM-DD", the day a manager closes; "" when not known
};

// The rows of the attempts, newest first as the register lists them. A refund is a part
// ("част") or the whole of what was left ("цяла") as the register recorded it. For a refund
// recorded before the register kept that, it is a part when the register holds another refund of
// the same receipt (same fiscal memory and number) that counts against it, i.e. closed or not yet
// finished and no repeat; a repeat always takes all of the receipt.
THistoryList MakeHistoryList(const std::vector<refreg::RefundAttempt>& attempts,
                             const platform::LocalDate& today = {});

// The reason letter as the reason buttons name it (cp1251); another letter as it is.
std::string ReasonText(char reason);

// "2026-12-13 10:15:00" as the operator reads it, "13.12.2026 10:15:00"; "2026-12-13" as
// "13.12.2026". Text of another form is left as it is.
std::string LocalDateText(const std::string& iso);
