#pragma once

#include <cstdint>
#include <string>

#include "base/CustomMessages.h"

// A return ("R", "T") that would pay back more than the cash the printer holds: Ordinance N-18,
// art. 31 forbids it, so the refund is refused before the refund receipt opens. The operator text
// names both amounts and what to do; the figures are kept for the callers that answer programs.
class ECashInsufficient : public EUserMsgError {
 public:
  // Amounts in hundredths of `currency`, the printer's own.
  ECashInsufficient(int64_t payoutCents, int64_t cashCents, std::string currency);

  int64_t PayoutCents = 0;
  int64_t CashCents = 0;
  std::string Currency;
};
