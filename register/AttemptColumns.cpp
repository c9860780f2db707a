/*
 * Builds the SQL fragments for refund_attempt's caller-written columns from one name table, so
 * column lists, numbered placeholders and assignments share one order. Every list helper walks the
 * table through Joined. AttemptSelectList frames the caller's columns with id and times before and
 * state after, the order ReadAttempt reads.
 */
#include "register/AttemptColumns.h"

#include <iterator>

#include "register/RefundAttempt.h"

namespace refreg {

namespace {

// Position matters: BindCallerFields binds and ReadAttempt reads the fields in this same order
// after ended_at, so a column added or moved here must move in both.
constexpr const char* kCallerColumns[] = {
    "printer_fmin",
    "printer_serial",
    "desk_id",
    "request_id",
    "receipt_fmin",
    "receipt_no",
    "unique_sale_no",
    "receipt_date",
    "reason",
    "credit_note_no",
    "articles_total_cents",
    "paid_back_cents",
    "articles",
    "open_all_receipt",
    "open_fisc_receipt",
    "close_all_receipt",
    "close_fisc_receipt",
    "payments_sent",
    "payments_complete",
    "client_block",
    "os_user",
    "program_version",
    "host",
    "is_repeat",
    "note",
    "payout",
    "part",
};

// Joins item(0) through item(N-1) with ", ", where N is the table's length.
template <class Item>
std::string Joined(Item item) {
  std::string text;
  for (int i = 0; i < CallerColumnCount(); ++i) {
    if (i > 0) text += ", ";
    text += item(i);
  }
  return text;
}

// Parameters count from 1: index 0 with '$' gives "$1".
std::string Parameter(char mark, int index) {
  return mark + std::to_string(index + 1);
}

}  // namespace

int CallerColumnCount() {
  return static_cast<int>(std::size(kCallerColumns));
}

std::string CallerColumnList() {
  return Joined([](int i) { return std::string(kCallerColumns[i]); });
}

std::string CallerPlaceholders(char mark) {
  return Joined([mark](int i) { return Parameter(mark, i); });
}

std::string CallerAssignments(char mark) {
  return Joined(
      [mark](int i) { return std::string(kCallerColumns[i]) + " = " + Parameter(mark, i); });
}

std::string AttemptSelectList() {
  return "id, started_at, ended_at, " + CallerColumnList() + ", state";
}

// The names come from StateName, so the SQL list follows the same spelling the stores write into
// the state column.
std::string UnfinishedStatesSql() {
  std::string list;
  for (AttemptState s :
       {AttemptState::Started, AttemptState::Opened, AttemptState::Paid, AttemptState::InDoubt}) {
    list += list.empty() ? "('" : ", '";
    list += StateName(s);
    list += "'";
  }
  return list + ")";
}

}  // namespace refreg
