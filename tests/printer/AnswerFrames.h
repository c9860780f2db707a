#pragma once

#include <cstdint>
#include <string>

#include "ScriptedDevice.h"

namespace printer_test {

// An answer frame built the long way, byte by byte, from the wire description.
inline std::string AnswerFrame(uint8_t seq, uint8_t cmd, const std::string& data,
                               const std::string& status = StatusWith({})) {
  std::string body;
  body += static_cast<char>(0x20 + 3 + data.size() + 1 + status.size() + 1);
  body += static_cast<char>(seq);
  body += static_cast<char>(cmd);
  body += data + "\x04" + status + "\x05";
  unsigned sum = 0;
  for (unsigned char c : body) sum += c == 1 ? 0 : c;
  std::string bcc;
  for (int shift = 12; shift >= 0; shift -= 4)
    bcc += static_cast<char>(0x30 + ((sum >> shift) & 15));
  return "\x01" + body + bcc + "\x03";
}

}  // namespace printer_test
