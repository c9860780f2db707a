#include "refund/DeviceFailureText.h"

#include <cerrno>
#include <cstdlib>

#include "base/StrResUnit.h"
#include "journal/LinkErrors.h"
#include "serial/ComPortError.h"

namespace {

// The cause of a refused open, for the errors an operator can do something about.
std::string OpenFailureCause(int error) {
  switch (error) {
    case EBUSY:
      return msgPortBusy;
    case EACCES:
    case EPERM:
      return msgPortNoAccess;
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return msgPortMissing;
    default:
      return "";
  }
}

}  // namespace

int PortOpenErrorNumber(const std::string& lastErrorText) {
  // The port object's message: its text for the code, then the system's number in brackets.
  const std::string marker = ComPortErrorText(CError_OpenFailed) + " (win error code: ";
  const auto at = lastErrorText.find(marker);
  if (at == std::string::npos) return 0;
  const char* digits = lastErrorText.c_str() + at + marker.size();
  char* end = nullptr;
  const long value = std::strtol(digits, &end, 10);
  if (end == digits || *end != ')' || value <= 0 || value > 4095) return 0;
  return static_cast<int>(value);
}

std::string ConnectFailureText(const std::string& portName, const std::string& lastErrorText) {
  const std::string text = msgConnectError + " " + portName;
  const std::string cause = OpenFailureCause(PortOpenErrorNumber(lastErrorText));
  return cause.empty() ? text : text + "\r" + cause;
}

bool JournalRefused(const std::string& lastErrorText) {
  return lastErrorText.find(journal::LinkErrorText(journal::leCancelled)) != std::string::npos;
}

std::string NotInJournalText(int recieptNo) {
  return msgReciept + " " + std::to_string(recieptNo) + " " + msgNotInJournal;
}
