/*
 * Builds request frames: BuildRequestFrame puts LEN, SEQ, CMD, the escaped data and the postamble
 * in a body, sums it with CheckSum, and wraps it in the preamble, the CheckSumBytes and the
 * terminator. HexDump and HexByte give the trace text, and NextSequence gives each command's SEQ.
 */
#include "printer/FrameCodec.h"

#include "printer/CmdException.h"
#include "printer/ErrorMessages.h"

namespace printer {

void AppendEscaped(uint8_t byte, TDataBuffer& buf) {
  // Control bytes, the framing bytes 0x01, 0x03 and 0x05 among them, never reach the data bare:
  // 0x05 goes out as 0x10 0x45, and 0x10 itself as 0x10 0x50.
  if (byte < 0x20 && byte != 0x09 && byte != 0x0A) {
    buf += static_cast<char>(0x10);
    buf += static_cast<char>(byte + 0x40);
  } else {
    buf += static_cast<char>(byte);
  }
}

uint16_t CheckSum(const TDataBuffer& bytes) {
  uint16_t sum = 0;
  for (char c : bytes) {
    auto b = static_cast<uint8_t>(c);
    if (b != kPreamble) sum = static_cast<uint16_t>(sum + b);
  }
  return sum;
}

std::string CheckSumBytes(uint16_t sum) {
  std::string out;
  for (int shift = 12; shift >= 0; shift -= 4)
    out += static_cast<char>(((sum >> shift) & 0xF) + 0x30);
  return out;
}

TDataBuffer BuildRequestFrame(uint8_t seq, uint8_t cmd, const TDataBuffer& data) {
  if (data.size() > kMaxRequestData) throw ECmdException(peInvalidInput, "[LEN]");
  TDataBuffer body;
  // LEN counts the data before escaping: three data bytes give 0x27, however many bytes the
  // escapes add.
  body += static_cast<char>(0x20 + 4 + data.size());
  body += static_cast<char>(seq);
  body += static_cast<char>(cmd);
  for (char c : data) AppendEscaped(static_cast<uint8_t>(c), body);
  body += static_cast<char>(kPostamble);
  uint16_t sum = CheckSum(body);
  if (sum == 0) throw ECmdException(peInvalidInput, "FBCC:[00]");
  return static_cast<char>(kPreamble) + body + CheckSumBytes(sum) + static_cast<char>(kTerminator);
}

std::string HexByte(uint8_t byte) {
  static const char digits[] = "0123456789ABCDEF";
  return {digits[byte >> 4], digits[byte & 0xF]};
}

std::string HexDump(const TDataBuffer& bytes) {
  std::string out;
  out.reserve(bytes.size() * 3);
  for (char c : bytes) out += HexByte(static_cast<uint8_t>(c)) + " ";
  return out;
}

uint8_t NextSequence(uint8_t seq) {
  int next = seq + 1;
  // 0x7F wraps to 0x20, and a value below 0x1F gives 0x20 as well.
  return static_cast<uint8_t>(next < 0x20 || next > 0x7F ? 0x20 : next);
}

}  // namespace printer
