/*
 * Builds the CSV by converting each cp1251 cell to UTF-8 with Field and joining fields with
 * AddLine. The paid-back column splits into a number and a currency column in the heading row and
 * in every data row, so headings and cells stay aligned.
 */
#include "refund/HistoryCsv.h"

#include "platform/Cp1251.h"
#include "refund/RefundPlanMoney.h"

using platform::Cp;

namespace {

std::string Field(const std::string& cp1251) {
  const std::string text = platform::Cp1251ToUtf8(cp1251);
  // Example: a"b;c becomes "a""b;c", while text without those characters stays bare.
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string CommaMoney(int64_t cents) {
  std::string text = refund_money::MoneyText(cents);
  // The point sits two digits from the end of MoneyText's result, so "12.34" becomes "12,34".
  text[text.size() - 3] = ',';
  return text;
}

void AddLine(std::string& csv, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) csv += ';';
    csv += fields[i];
  }
  csv += "\r\n";
}

}  // namespace

std::string HistoryCsv(const THistoryList& list, const std::vector<std::size_t>& rows) {
  std::string csv = "\xEF\xBB\xBF";
  std::vector<std::string> fields;
  for (std::size_t c = 0; c < list.Headings.size(); ++c) {
    fields.push_back(Field(list.Headings[c]));
    if (c == hcPaidBack) fields.push_back(Field(Cp("Валута")));
  }
  AddLine(csv, fields);
  for (std::size_t i : rows) {
    // An index past the list is skipped rather than read.
    if (i >= list.Rows.size()) continue;
    const THistoryRow& row = list.Rows[i];
    fields.clear();
    for (std::size_t c = 0; c < row.Cells.size(); ++c) {
      if (c == hcPaidBack) {
        fields.push_back(CommaMoney(row.PaidBackCents));
        fields.push_back(Field(row.Currency));
      } else {
        fields.push_back(Field(row.Cells[c]));
      }
    }
    AddLine(csv, fields);
  }
  return csv;
}
