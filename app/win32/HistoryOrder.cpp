#include "app/win32/HistoryOrder.h"

#include <algorithm>
#include <cstdint>

namespace {

// -1, 0 or 1 as the column's value of row a is below, equal to or above that of row b.
int Compare(const THistoryRow& a, const THistoryRow& b, std::size_t column) {
  const auto order = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
  switch (column) {
    case hcDate:
      return order(a.StartedAt, b.StartedAt);
    case hcReceipt:
      return order(a.RecieptNo, b.RecieptNo);
    case hcRefundReceipt:
      return order(a.RefundReceiptNo, b.RefundReceiptNo);
    case hcCreditNote:
      return order(a.CreditNoteNo, b.CreditNoteNo);
    case hcPaidBack:
      return order(a.PaidBackCents, b.PaidBackCents);
    default: {
      const std::string none;
      const std::string& x = column < a.Cells.size() ? a.Cells[column] : none;
      const std::string& y = column < b.Cells.size() ? b.Cells[column] : none;
      // cp1251 puts the Cyrillic letters in alphabetical order above the Latin ones: compare the
      // bytes unsigned.
      return order(std::basic_string_view<unsigned char>(
                       reinterpret_cast<const unsigned char*>(x.data()), x.size()),
                   std::basic_string_view<unsigned char>(
                       reinterpret_cast<const unsigned char*>(y.data()), y.size()));
    }
  }
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::vector<std::size_t> SortedHistoryRows(const THistoryList& list, std::size_t column,
                                           bool descending) {
  std::vector<std::size_t> rows(list.Rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = i;
  // The list comes newest first: a smaller index is the newer row, the greater among equals.
  const auto less = [&](std::size_t a, std::size_t b) {
    const int by = Compare(list.Rows[a], list.Rows[b], column);
    return by != 0 ? by < 0 : a > b;
  };
  std::sort(rows.begin(), rows.end(),
            [&](std::size_t a, std::size_t b) { return descending ? less(b, a) : less(a, b); });
  return rows;
}

std::vector<std::size_t> FilteredHistoryRows(const THistoryList& list,
                                             const std::vector<std::size_t>& order,
                                             const std::string& day, const std::string& digits) {
  const std::string wanted = Trimmed(digits);
  std::vector<std::size_t> shown;
  for (std::size_t index : order) {
    const THistoryRow& row = list.Rows[index];
    if (!day.empty() && row.Day != day) continue;
    if (std::to_string(row.RecieptNo).rfind(wanted, 0) != 0) continue;
    shown.push_back(index);
  }
  return shown;
}
