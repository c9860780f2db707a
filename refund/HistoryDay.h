#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "refund/HistoryList.h"

// The history by day, for a manager closing the day: which days the list offers, the rows of one
// day and what the day's closed refunds paid back, per reason and per currency.

// The days to choose from, "YYYY-MM-DD": today first (even with no refund yet: a day closed with
// none is worth seeing), then every day of the rows, newest first, each once.
std::vector<std::string> HistoryDays(const THistoryList& list);

// The indexes of the rows made on `day`, in list order; every row for "" (all days).
std::vector<std::size_t> RowsOfDay(const THistoryList& list, const std::string& day);

// Money in one currency.
struct TMoneySum {
  std::string Currency;
  int64_t Cents = 0;
  bool operator==(const TMoneySum&) const = default;
};
// Sums in several currencies, euro first, the others as met.
using TMoneySums = std::vector<TMoneySum>;

struct THistoryTotals {
  int Closed = 0;  // the closed refunds counted
  TMoneySums All;  // what they paid back, per currency
  // Per reason: O, R and T always and in that order (a day without one shows it at nothing),
  // then any other letter the register holds.
  std::vector<std::pair<char, TMoneySums>> ByReason;
  bool operator==(const THistoryTotals&) const = default;
};

// What the closed refunds among these rows paid back. A refund not closed is no money known to
// be paid: it is left out, as the till's own report leaves it out.
THistoryTotals HistoryTotals(const THistoryList& list, const std::vector<std::size_t>& rows);

// The totals as the operator reads them (cp1251): "Общо за 13.12.2026 (приключени: 3): 12.34 EUR
// — Опер.грешка: 1.00 EUR; Връщане: 11.34 EUR; Промяна дан.осн.: 0.00 EUR"; "всички дни" for ""
// as the day. Several currencies are joined with " + ".
std::string HistoryTotalsText(const THistoryTotals& totals, const std::string& day);

// A day as the day choice names it (cp1251): "13.12.2026", "13.12.2026 (днес)", "Всички дни" for
// "".
std::string DayChoiceText(const std::string& day, const std::string& today);

// What the list says for a day without a refund (cp1251).
std::string NoRefundsOnDayText(const std::string& day);
