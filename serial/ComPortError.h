#pragma once

// The one exception of the serial port object and its numbered texts.

#include <cstdint>
#include <stdexcept>
#include <string>

// Error codes of EComPort.
enum : int32_t {
  CError_OpenFailed = 1,
  CError_WriteFailed = 2,
  CError_ReadFailed = 3,
  CError_PurgeFailed = 5,
  CError_CommState = 7,
  CError_Timeouts = 8,
  CError_SetupComm = 9,
  CError_ClearComm = 10,
  CError_ModemStatus = 11,
  CError_ConnChangeProp = 14
};

// Every failure of the port. Message: the text of the code, then " (win error code: %d)" with the
// operating system's error number (errno on Linux); code 14 has no number (-1) and the bare text.
class EComPort : public std::runtime_error {
 public:
  EComPort(int32_t portErrorCode, int32_t systemErrorCode);
  std::string Message() const { return what(); }

  int32_t PortErrorCode;
  int32_t SystemErrorCode;
};

// The text of an error code ("Unable to open com port" for 1, ...); "" for an unknown code.
std::string ComPortErrorText(int32_t portErrorCode);
