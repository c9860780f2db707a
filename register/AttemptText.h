#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "register/RefundAttempt.h"

namespace refreg {

// One attempt as one line of printable ASCII without the line break, and back. Byte strings keep
// every byte (%XX stands for a byte outside printable ASCII, for '%' and for the space), and the
// line ends with a check sum, so that a damaged or half-written line is recognised as such
// instead of being read as another attempt.
std::string AttemptLine(const RefundAttempt& a);

// The attempt of a line of AttemptLine; nothing for any other text.
std::optional<RefundAttempt> ParseAttemptLine(std::string_view line);

}  // namespace refreg
