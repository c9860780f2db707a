#pragma once

#include <cstdint>
#include <string>

#include "printer/DataBuffer.h"

namespace printer {

// The printer's frames on the wire, host side.

constexpr uint8_t kPreamble = 0x01;
constexpr uint8_t kPostamble = 0x05;
constexpr uint8_t kTerminator = 0x03;
constexpr uint8_t kSeparator = 0x04;
constexpr uint8_t kNak = 0x15;
constexpr uint8_t kSyn = 0x16;

// The printer's frame limit: LEN is one byte (0x20 + 4 + data length), so request data longer
// than this cannot be described and is refused.
constexpr size_t kMaxRequestData = 0xFF - 0x20 - 4;

// A byte below 0x20 other than TAB and LF becomes 0x10, byte + 0x40; any other passes as itself.
void AppendEscaped(uint8_t byte, TDataBuffer& buf);

// The 16-bit sum of the bytes, 0x01 bytes left out.
uint16_t CheckSum(const TDataBuffer& bytes);
// The sum as four bytes, one per hexadecimal digit from the most significant, each plus 0x30.
std::string CheckSumBytes(uint16_t sum);

// The whole request frame. Raises ECmdException 201 "[LEN]" for data over the frame limit and
// 201 "FBCC:[00]" for a zero check sum, before anything could be written.
TDataBuffer BuildRequestFrame(uint8_t seq, uint8_t cmd, const TDataBuffer& data);

// Each byte as two upper-case hexadecimal digits and one blank.
std::string HexDump(const TDataBuffer& bytes);
std::string HexByte(uint8_t byte);

// The next sequence number after `seq`, kept in 0x20..0x7F.
uint8_t NextSequence(uint8_t seq);

}  // namespace printer
