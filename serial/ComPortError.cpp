/*
 * Turns the port's error codes into texts and builds EComPort's message from them.
 */
#include "serial/ComPortError.h"

namespace {

std::string MessageFor(int32_t code, int32_t systemError) {
  std::string text = ComPortErrorText(code);
  // For example, code 3 with system error 5 gives "ReadFile function failed (win error code: 5)",
  // while code 14 gives its text alone.
  if (code == CError_ConnChangeProp) return text;
  return text + " (win error code: " + std::to_string(systemError) + ")";
}

}  // namespace

std::string ComPortErrorText(int32_t code) {
  switch (code) {
    case CError_OpenFailed:
      return "Unable to open com port";
    case CError_WriteFailed:
      return "WriteFile function failed";
    case CError_ReadFailed:
      return "ReadFile function failed";
    case CError_PurgeFailed:
      return "PurgeComm function failed";
    case CError_CommState:
      return "SetCommState function failed";
    case CError_Timeouts:
      return "SetCommTimeouts failed";
    case CError_SetupComm:
      return "SetupComm function failed";
    case CError_ClearComm:
      return "ClearCommError function failed";
    case CError_ModemStatus:
      return "GetCommModemStatus function failed";
    case CError_ConnChangeProp:
      return "Cannot set property while connected";
    default:
      return "";
  }
}

// For code 14 the system error passed in is dropped and -1 is kept.
EComPort::EComPort(int32_t portErrorCode, int32_t systemErrorCode)
    : std::runtime_error(MessageFor(portErrorCode, systemErrorCode)),
      PortErrorCode(portErrorCode),
      SystemErrorCode(portErrorCode == CError_ConnChangeProp ? -1 : systemErrorCode) {}
