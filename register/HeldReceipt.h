#pragma once

#include <optional>

#include "register/RefundRegister.h"

namespace refreg {

// The refusal of a second unfinished attempt of one receipt (RegisterError ActiveAttempt), as
// both stores give it: the store's own refusal, completed with the attempt that holds the
// receipt when it could be read (its number, start, host, user and desk in the text; the desk's
// "host, user" in Holder(); the attempt itself in HeldBy()).
RegisterError HeldReceiptError(const RegisterError& refusal,
                               const std::optional<RefundAttempt>& holder);

}  // namespace refreg
