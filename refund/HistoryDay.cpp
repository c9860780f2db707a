/*
 * Derives the day view from a built history list. HistoryDays offers the days, RowsOfDay picks one
 * day's row indexes, and HistoryTotals sums the closed rows among them per currency and per
 * reason. The text functions then turn days and totals into cp1251 operator text. Currency sums go
 * through Add, which keeps euro first, and SumsText, which joins them.
 */
#include "refund/HistoryDay.h"

#include <algorithm>

#include "platform/Cp1251.h"
#include "refund/RefundPlanMoney.h"

using platform::Cp;

namespace {

// Adds into the existing sum of that currency; a new currency is appended, or put in front when it
// is euro, so adding USD then EUR gives [EUR, USD].
void Add(TMoneySums& sums, const std::string& currency, int64_t cents) {
  for (TMoneySum& sum : sums)
    if (sum.Currency == currency) {
      sum.Cents += cents;
      return;
    }
  // Euro leads whatever came first: it is the till's own currency.
  if (currency == "EUR")
    sums.insert(sums.begin(), {currency, cents});
  else
    sums.push_back({currency, cents});
}

std::string SumsText(const TMoneySums& sums) {
  // A reason with nothing paid still reads as an amount rather than as nothing.
  if (sums.empty()) return "0.00 EUR";
  std::string text;
  for (const TMoneySum& sum : sums) {
    if (!text.empty()) text += " + ";
    text += refund_money::MoneyText(sum.Cents) + " " + sum.Currency;
  }
  return text;
}

}  // namespace

std::vector<std::string> HistoryDays(const THistoryList& list) {
  std::vector<std::string> days;
  if (!list.Today.empty()) days.push_back(list.Today);
  std::vector<std::string> others;
  for (const THistoryRow& row : list.Rows)
    if (!row.Day.empty() && row.Day != list.Today) others.push_back(row.Day);
  // Sorting first puts equal days side by side, which std::unique needs. "2026-12-13" sorts above
  // "2026-12-12" as text, so the newest day comes first.
  std::sort(others.begin(), others.end(), std::greater<>());
  others.erase(std::unique(others.begin(), others.end()), others.end());
  days.insert(days.end(), others.begin(), others.end());
  return days;
}

std::vector<std::size_t> RowsOfDay(const THistoryList& list, const std::string& day) {
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < list.Rows.size(); ++i)
    if (day.empty() || list.Rows[i].Day == day) rows.push_back(i);
  return rows;
}

THistoryTotals HistoryTotals(const THistoryList& list, const std::vector<std::size_t>& rows) {
  THistoryTotals totals;
  // Seeding the three letters keeps them shown, and in this order, even when no row has them; any
  // other reason is appended when first met.
  for (char reason : {'O', 'R', 'T'}) totals.ByReason.push_back({reason, {}});
  for (std::size_t i : rows) {
    if (i >= list.Rows.size()) continue;
    const THistoryRow& row = list.Rows[i];
    // A row not closed adds neither to Closed nor to any sum.
    if (!row.Closed) continue;
    ++totals.Closed;
    Add(totals.All, row.Currency, row.PaidBackCents);
    auto reason = std::find_if(totals.ByReason.begin(), totals.ByReason.end(),
                               [&](const auto& r) { return r.first == row.Reason; });
    if (reason == totals.ByReason.end())
      reason = totals.ByReason.insert(totals.ByReason.end(), {row.Reason, {}});
    Add(reason->second, row.Currency, row.PaidBackCents);
  }
  return totals;
}

std::string HistoryTotalsText(const THistoryTotals& totals, const std::string& day) {
  std::string text = Cp("Общо за ") + (day.empty() ? Cp("всички дни") : LocalDateText(day)) +
                     Cp(" (приключени: ") + std::to_string(totals.Closed) +
                     "): " + SumsText(totals.All) + Cp(" — ");
  for (std::size_t i = 0; i < totals.ByReason.size(); ++i) {
    if (i > 0) text += "; ";
    text += ReasonText(totals.ByReason[i].first) + ": " + SumsText(totals.ByReason[i].second);
  }
  return text;
}

std::string DayChoiceText(const std::string& day, const std::string& today) {
  if (day.empty()) return Cp("Всички дни");
  return LocalDateText(day) + (day == today ? Cp(" (днес)") : "");
}

std::string NoRefundsOnDayText(const std::string& day) {
  return Cp("Няма сторно бележки за ") + LocalDateText(day) + ".";
}
