#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "refund/RefundPlan.h"
#include "refund/RefundPreview.h"
#include "register/RefundAttempt.h"

class TReciept;
namespace journal {
class TTarvikDeviceKl;
}
namespace refreg {
class RefundRegister;
}

// A receipt as the fiscal device's journal gives it.
struct TJournalReceipt {
  std::string DisplayText;  // the receipt as the journal shows it (cp1251)
  std::string Data;         // its data lines, for TReciept::LoadFromText
  std::string Fmin;         // the fiscal memory of the device that printed it
};

// Reads receipt `recieptNo` from the journal of the port ComPortName through `reader`, which it
// opens (the caller closes it by destroying it). Throws EUserMsgError with the operator's text:
// the port has no journal, the device cannot be reached, the journal does not have the receipt
// (its refusal, not a fault of the line), or the line failed.
TJournalReceipt ReadJournalReceipt(journal::TTarvikDeviceKl& reader, int recieptNo);

// The receipt the journal gave, parsed, with the fiscal memory that printed it. Throws
// EUserMsgError when its data is not a receipt that can be refunded.
std::unique_ptr<TReciept> LoadJournalReceipt(const TJournalReceipt& found);

// What a search shows of a receipt besides its text: the plan of what is still refundable of it,
// every closed refund of it in the register (the newest apart) and whether the register could be
// asked.
struct TSearchedRefunds {
  std::optional<TRefundPlan> Plan;  // none: refused before any plan (annulled, a refund, ...)
  std::optional<refreg::RefundAttempt> LastClosed;
  std::vector<refreg::RefundAttempt> Closed;  // oldest first
  bool Unfinished = false;                    // an unfinished refund of it counts as well
  bool RegisterRead = true;  // false (logged) when the register could not be asked, which
                             // must not fail the search: the refund asks it again
};

TSearchedRefunds SearchedRefunds(const TReciept& reciept,
                                 const std::function<refreg::RefundRegister&()>& store);

// The preview of the receipt with what the search found of its refunds: of `chosen`, the plan of
// a choice of articles, or else of all that is still refundable.
TRefundPreview SearchedPreview(const TReciept& reciept, const TSearchedRefunds& found,
                               const TRefundPlan* chosen = nullptr);
