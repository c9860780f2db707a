/*
 * Maps a driver failure to operator text. A known code group gives its fixed message, and any
 * other code gives the generic refund-print message plus the driver's own text. The technical text
 * may then add a detail line.
 */
#include "refund/PrinterErrorText.h"

#include "base/StrResUnit.h"

namespace {

// The operator text chosen by the error code; empty for a code without a text of its own.
std::string TextOfCode(int code) {
  switch (code) {
    case 101:
    case 102:
    case 103:
    case 107:
      return msgCommError;
    case 210:
      return msgNoPaper;
    case 211:
    case 212:
    case 213:
    case 214:
      return msgFiscalMemoryError;
    case 218:
    case 219:
    case 220:
    case 251:
      return msgPrinterHardwareError;
    case 224:
      return msgKlenEnd;
    default:
      return "";
  }
}

}  // namespace

std::string DescribePrinterError(int lastError, const std::string& lastErrorText,
                                 const std::function<std::string(int)>& errorMessage) {
  std::string text = TextOfCode(lastError);
  if (text.empty()) text = msgStornoPrintError + "\r" + errorMessage(lastError);
  const auto hash = lastErrorText.find('#');
  // Only the text after the first '#' is appended, so "X#Y" adds "Y" on a new line; the overflow
  // hint appears only when there is no '#'.
  if (hash != std::string::npos)
    text += std::string("\r\n") + lastErrorText.substr(hash + 1);
  else if (lastErrorText.find("Overflow of some fields") != std::string::npos)
    text += "\r\r" + msgPartialStorno;
  return text;
}
