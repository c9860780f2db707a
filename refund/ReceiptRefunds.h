#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "refund/RefundArticles.h"
#include "refund/RefundPlan.h"
#include "register/RefundAttempt.h"

class TReciept;
namespace refreg {
class RefundRegister;
}

// What the refund register holds of one receipt's refunds.
struct TReceiptRefunds {
  // The refunds that count against the receipt: the closed ones, and the unfinished ones (they
  // may have been printed) until they are resolved.
  TEarlierRefunds Earlier;
  std::optional<refreg::RefundAttempt> LastClosed;
  // Every closed refund of the receipt, oldest first (LastClosed is the last of them).
  std::vector<refreg::RefundAttempt> Closed;
  bool Unfinished = false;  // one of them is not finished yet
};

// The refund receipt's number: the close's counter, else the open's (a refund found closed
// after its close answer was lost).
int32_t RefundReceiptNo(const refreg::RefundAttempt& a);

// Of the register's attempts, those of this receipt (its FMIN and number), leaving out attempt
// `except` (0: none). An attempt whose articles are not recorded in the register's form counts
// as a refund of all of the receipt: a receipt is never refunded twice on a guess.
TReceiptRefunds ReceiptRefundsOf(const std::vector<refreg::RefundAttempt>& attempts,
                                 const TReciept& reciept, int64_t except = 0);

// The same, read from the register; a register that cannot be read throws EUserMsgError naming
// it (RecordOrStop).
TReceiptRefunds ReadReceiptRefunds(refreg::RefundRegister& store, const TReciept& reciept,
                                   int64_t except = 0);

// The plan of what is still refundable of the receipt after the register's refunds of it, as a
// search shows it: the articles by number with what was sold and what is left. With nothing left,
// the plan of all of it (what a repeat would print), every article showing nothing left. A
// register that cannot be opened or read leaves `plan` as it is and returns false (logged): the
// search goes on without it.
bool PlanWhatIsLeft(const std::function<refreg::RefundRegister&()>& store, const TReciept& reciept,
                    TRefundPlan& plan);
// The same from refunds read already.
void PlanWhatIsLeft(const TReceiptRefunds& refunds, const TReciept& reciept, TRefundPlan& plan);
