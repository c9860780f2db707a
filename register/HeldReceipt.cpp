/*
 * Turns a store's refusal of a second unfinished attempt into an ActiveAttempt error. When the
 * holder was read, its details are added to the message and the attempt is carried in the error.
 */
#include "register/HeldReceipt.h"

#include <string>

namespace refreg {

RegisterError HeldReceiptError(const RegisterError& refusal,
                               const std::optional<RefundAttempt>& holder) {
  std::string text = refusal.what();
  // Without the holder only the text is extended; no holder or attempt is attached.
  if (!holder) {
    return RegisterError(RegisterError::Kind::ActiveAttempt,
                         text + " (the receipt has an unfinished refund attempt)");
  }
  const RefundAttempt& a = *holder;
  text += " (the receipt has an unfinished refund attempt " + std::to_string(a.Id) + ", " +
          StateName(a.State) + ", started " + a.StartedAt + " at host " + a.Host + " by user " +
          a.OsUser;
  if (!a.DeskId.empty()) text += " at desk " + a.DeskId;
  text += ")";
  return RegisterError(RegisterError::Kind::ActiveAttempt, text, false, a.Host + ", " + a.OsUser,
                       a);
}

}  // namespace refreg
