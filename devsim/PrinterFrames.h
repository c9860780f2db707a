#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace devsim {

// The printer's frames as the device sees them: requests in, answers out.
//   request: 01 LEN SEQ CMD DATA 05 BCC(4) 03, LEN = 0x20 + 4 + data bytes (before the wire escape)
//   answer:  01 LEN SEQ CMD DATA 04 STATUS(6) 05 BCC(4) 03, LEN = 0x20 + bytes from LEN to 05
//   BCC: 16-bit sum from LEN to 05 without 0x01 bytes, one digit per byte plus 0x30.
struct PrinterRequest {
  uint8_t seq = 0;
  uint8_t cmd = 0;
  std::string data;     // with the wire escape undone once
  bool broken = false;  // a frame whose length or check sum is wrong
};

// Takes the first complete frame out of `pending` (bytes before a preamble are dropped); nothing
// while no whole frame has arrived.
std::optional<PrinterRequest> TakePrinterRequest(std::string& pending);

std::string PrinterAnswerFrame(uint8_t seq, uint8_t cmd, const std::string& data,
                               const std::string& status);

// Undoes the printer's data escape (0x10, byte + 0x40) once.
std::string PrinterUnescape(const std::string& bytes);

}  // namespace devsim
