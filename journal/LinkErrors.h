#pragma once

#include <string>

#include "base/CustomMessages.h"

namespace journal {

// Failure codes of the link; each has one fixed text.
enum LinkError : int {
  leSystem = 1,
  leOpenPort = 2,
  lePortNotActive = 3,
  leWrite = 4,
  leNoResponse = 5,
  leInvalidResponse = 6,
  leWrongFrame = 7,
  leCancelled = 8,
  leRetryRequest = 9,
  leChecksum = 11,
  leCommunication = 12,
};

// The fixed text of a code ("" for a code the link does not use).
const std::string& LinkErrorText(int code);

// Raised and caught inside the link; it never reaches the link's caller.
class ECmdException : public EAbort {
 public:
  ECmdException(int code, const std::string& message) : EAbort(message), Code(code) {}
  int Code;
};

}  // namespace journal
