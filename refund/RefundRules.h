#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Clock.h"

class TReciept;

// The refund rules of Ordinance N-18, art. 31, and the texts the run shows about them.

// The calendar day of a date-time (days since 1899-12-30, local time).
platform::LocalDate DayOf(double dateTime);
// "dd.mm.yyyy".
std::string DayText(const platform::LocalDate& day);

// The last day a receipt of `receiptDay` may be refunded for operator error: the 7th of the
// month after the receipt's.
platform::LocalDate OperatorErrorLastDay(const platform::LocalDate& receiptDay);
bool OperatorErrorAllowed(const platform::LocalDate& receiptDay, const platform::LocalDate& today);
// The refusal's operator text, naming the last day.
std::string OperatorErrorTooLateText(const platform::LocalDate& lastDay);

// A refund for operator error ('O') of a receipt of `receiptDateTime` only until
// OperatorErrorLastDay; later it is refused (EUserMsgError, TFailureKind::CannotBePrinted) naming
// the last day. Other reasons pass.
void RequireOperatorErrorInTime(char reason, double receiptDateTime,
                                const platform::LocalDate& today);
// A return ('R', 'T') pays back no more than the cash the printer holds (ECashInsufficient);
// operator error is exempt. The payout in hundredths of `currency`, the cash as the printer
// reports it (whole hundredths).
void RequireCashHeld(char reason, int64_t payoutCents, double cash, const std::string& currency);

// The cash-only question's line on the receipt's payments other than cash, each with its amount
// and currency, and what goes back in cash ("Платено с карта 5.00 EUR; връща се в брой
// 8.00 EUR."). `paidBackText` is the amount with its currency.
std::string NonCashPaymentsText(const TReciept& reciept, const std::string& paidBackText);
