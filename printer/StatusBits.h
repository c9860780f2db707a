#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "printer/DataBuffer.h"

namespace printer {

// Whether bit `bitNo` of status byte `byteNo` is set; a byte beyond the buffer counts as 0.
bool TestBit(const TDataBuffer& status, int byteNo, int bitNo);

// The general check: six bytes, then [0/0] 205, [0/1] 204, [1/1] 216, [1/0] 223.
void CheckStatus(const TDataBuffer& status);
// The shorter check of the information queries: six bytes, [0/0] 205, [0/1] 204.
void CheckStatusSyntax(const TDataBuffer& status);

// The texts of the set bits, except the one whose code is exceptCode.
std::string DescribeStatus(const TDataBuffer& status, int32_t exceptCode);

// One bit test of a command: the code raised when the bit is set (or, with failWhenClear, when
// it is clear). The detail is the bit's notation "[byte/bit]".
struct TStatusBitTest {
  int byteNo;
  int bitNo;
  int32_t code;
  bool failWhenClear = false;
};

// Runs the tests in order and raises ECmdException on the first that fails.
void TestStatusBits(const TDataBuffer& status, std::initializer_list<TStatusBitTest> tests);

// "[byte/bit]"
std::string BitName(int byteNo, int bitNo);

}  // namespace printer
