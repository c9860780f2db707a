#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "printer/BaseDeviceUnit.h"

class TComPort;

namespace printer {

// The fiscal printer over RS-232 (115200 baud, 8N1, no flow control): opens and closes the port
// and runs the frame exchange with its attempts, retries, drains and time limits. All waiting
// goes through platform::CurrentClock(). Used from one thread at a time.
class TRS32Device : public TBaseDevice {
 public:
  TRS32Device();
  ~TRS32Device() override;

  std::unique_ptr<TComPort> ComPort;

  void SetPortName(const std::string& Name);
  void SetBaudRate(const std::string& Baud);

  bool SendCommand(uint8_t Cmd, TDataBuffer& Data, TDataBuffer& Status, uint8_t Retries) override;
  bool Connect() override;
  void Disconnect() override;
  bool IsConnected() override;

 private:
  class Attempt;
  struct CommandLimits;
  // One byte from the port, or nothing once timeoutMs have passed: polls under the port's short
  // read time-outs.
  std::optional<uint8_t> ReadByte(int64_t timeoutMs);
  // Reads and discards the rest of a confused answer.
  void DrainLine(const CommandLimits& limits);
  // After a failed attempt: whether to try again (and the marks that say so in LastErrorText).
  bool RetryAfter(int32_t code, const CommandLimits& limits, int& attempts);
  void ClosePortOrThrow();
  void ReportDuration(uint8_t Cmd);
  std::string PortName() const;
};

}  // namespace printer
