#pragma once

#include <string>

#include "journal/TarvikDeviceUnit.h"

namespace journal {

// Reads one receipt from the device's electronic journal: the text the operator sees and the data
// text the receipt parser reads.
class TTarvikDeviceKl : public TTarvikDevice {
 public:
  // Requires a successful OpenDevice. On false, LastErrorText says why.
  bool ReadKlenReceipt(long receiptNumber);

  std::string ReceiptText;
  std::string ReceiptData;
};

// The display text as shown: leading and trailing spaces and control characters removed.
std::string TrimControls(const std::string& text);

}  // namespace journal
