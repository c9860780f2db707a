#pragma once

#include <cstdint>
#include <string>

#include "base/CustomMessages.h"

namespace printer {

// The driver's internal failure: a code of the error table and a detail text (the message).
// Raised by the exchange and the commands, caught inside them; it never leaves a public operation.
class ECmdException : public EUserMsgError {
 public:
  ECmdException(int32_t code, const std::string& detail) : EUserMsgError("", detail), Code(code) {}
  std::string Detail() const { return Message(); }

  int32_t Code;
};

}  // namespace printer
