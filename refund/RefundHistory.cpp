/*
 * Builds the register history as the operator reads it, in cp1251. It is a fixed-width table with
 * one line per attempt under a heading, followed by the total of the closed refunds. Money and
 * Column are the local helpers behind each cell.
 */
#include "refund/RefundHistory.h"

#include <cstdio>

#include "base/PreviewTexts.h"
#include "platform/Cp1251.h"

using platform::Cp;
using refreg::AttemptState;

namespace {

std::string Money(int64_t cents) {
  char text[32];
  // The sign is printed on its own, so -5 cents gives "-0.05" rather than a minus inside the
  // decimals.
  const int64_t whole = (cents < 0 ? -cents : cents);
  std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "",
                static_cast<long long>(whole / 100), static_cast<long long>(whole % 100));
  return text;
}

std::string Column(std::string text, size_t width) {
  // Short text is padded to the width and one space always follows; longer text is not cut, so it
  // shifts the rest of its line.
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text + " ";
}

// The refund receipt's number: the close's counter, else the open's (an interrupted one).
std::string RefundReceiptNo(const refreg::RefundAttempt& a) {
  // The close's counter comes first; the open's is used when no close was recorded, and "-" when
  // neither is positive.
  if (a.CloseAllReceipt > 0) return std::to_string(a.CloseAllReceipt);
  if (a.OpenAllReceipt > 0) return std::to_string(a.OpenAllReceipt);
  return "-";
}

}  // namespace

std::string StateText(AttemptState state) {
  switch (state) {
    case AttemptState::Started:
      return Cp("започнато");
    case AttemptState::Opened:
      return Cp("отворено");
    case AttemptState::Paid:
      return Cp("платено");
    case AttemptState::Closed:
      return Cp("приключено");
    case AttemptState::Cancelled:
      return Cp("анулирано");
    case AttemptState::Failed:
      return Cp("неуспешно");
    case AttemptState::InDoubt:
      return Cp("без отговор");
  }
  // Reached only for a value outside the listed states.
  return "?";
}

std::string HistoryTotalText(const std::vector<refreg::RefundAttempt>& attempts) {
  int64_t cents = 0;
  int closed = 0;
  for (const refreg::RefundAttempt& a : attempts)
    if (a.State == AttemptState::Closed) {
      cents += a.PaidBackCents;
      ++closed;
    }
  return msgRefundedTotal + Cp(" (приключени: ") + std::to_string(closed) + "): " + Money(cents) +
         " EUR";
}

std::string FormatRefundHistory(const std::vector<refreg::RefundAttempt>& attempts) {
  std::string text = Column(Cp("Дата"), 19) + Column(Cp("Бележка"), 10) + Column(Cp("Причина"), 7) +
                     Column(Cp("Сторно No"), 10) + Column(Cp("Върнато"), 10) +
                     Column(Cp("Състояние"), 12) + Cp("Артикули");
  for (const refreg::RefundAttempt& a : attempts) {
    // Rows are joined by "\r\n". The articles are the register's raw text in an unpadded last
    // column.
    text += "\r\n" + Column(a.StartedAt, 19) + Column(std::to_string(a.ReceiptNo), 10) +
            Column(std::string(1, a.Reason), 7) + Column(RefundReceiptNo(a), 10) +
            Column(Money(a.PaidBackCents), 10) +
            Column(StateText(a.State) + (a.IsRepeat ? Cp(" (повторно)") : ""), 12) + a.Articles;
  }
  // With no attempts, a notice replaces the total.
  if (attempts.empty()) return text + "\r\n" + Cp("Няма сторно бележки в регистъра.");
  return text + "\r\n" + HistoryTotalText(attempts);
}
