/*
 * Checks the frame codec byte by byte: how a request frame is laid out, the two layers of
 * escaping, the checksum and its digits, the limit on frame length and the sequence counter.
 */
#include <gtest/gtest.h>

#include "printer/CmdException.h"
#include "printer/FrameCodec.h"

using namespace printer;

TEST(FrameCodec, StatusRequestFrameIsExact) {
  TDataBuffer frame = BuildRequestFrame(0x24, 0x4A, "W");
  // The frame runs 0x01, LEN, SEQ, CMD, data, 0x05, four checksum digits, 0x03. LEN is 0x20 + 4 +
  // the data length, so one data byte gives 0x25.
  EXPECT_EQ(HexDump(frame), "01 25 24 4A 57 05 30 30 3E 3F 03 ");
}

TEST(FrameCodec, ControlBytesInDataAreEscapedOnTheWire) {
  // A command that put 0x05 through the data escape hands over 0x10 0x45; the frame escapes the
  // 0x10 once more, while LEN counts the bytes as handed over.
  TDataBuffer data;
  AppendEscaped(0x05, data);
  EXPECT_EQ(HexDump(data), "10 45 ");
  TDataBuffer frame = BuildRequestFrame(0x30, 0x36, data);
  // Each layer writes 0x10 and then the byte plus 0x40. So 0x05 becomes 10 45, and the frame turns
  // that 0x10 into 10 50. LEN 0x26 still counts two data bytes.
  EXPECT_EQ(HexDump(frame.substr(0, 7)), "01 26 30 36 10 50 45 ");
  TDataBuffer tabAndLf;
  AppendEscaped('\t', tabAndLf);
  AppendEscaped('\n', tabAndLf);
  AppendEscaped(0x1F, tabAndLf);
  EXPECT_EQ(HexDump(tabAndLf), "09 0A 10 5F ");
}

TEST(FrameCodec, CheckSumLeavesOutPreambleBytesAndWritesOneDigitPerByte) {
  // Both 0x01 bytes are left out, so the sum is 0x02 + 0x03 = 5.
  EXPECT_EQ(CheckSum(std::string("\x01\x02\x01\x03", 4)), 5);
  EXPECT_EQ(CheckSumBytes(0x0102), "0102");
  // Each nibble becomes 0x30 plus its value, so 0xA gives ':'.
  EXPECT_EQ(CheckSumBytes(0xABCD), ":;<=");
}

TEST(FrameCodec, DataOverTheFrameLimitIsRefusedBeforeSending) {
  EXPECT_NO_THROW(BuildRequestFrame(0x20, 0x31, std::string(219, 'a')));
  // 0x20 + 4 + 219 = 0xFF, the largest LEN a byte holds; 220 data bytes would need 0x100.
  EXPECT_EQ(static_cast<uint8_t>(BuildRequestFrame(0x20, 0x31, std::string(219, 'a'))[1]), 0xFF);
  try {
    BuildRequestFrame(0x20, 0x31, std::string(220, 'a'));
    FAIL() << "a frame whose LEN would wrap was built";
  } catch (const ECmdException& e) {
    EXPECT_EQ(e.Code, 201);
    EXPECT_EQ(e.Detail(), "[LEN]");
  }
}

TEST(FrameCodec, SequenceStaysInItsRange) {
  const std::pair<int, int> cases[] = {{0x24, 0x25}, {0x7E, 0x7F}, {0x7F, 0x20}, {0x00, 0x20},
                                       {0x1E, 0x20}, {0x1F, 0x20}, {0xFF, 0x20}};
  // Any value below 0x20 or above 0x7E restarts at 0x20 rather than wrapping through control
  // bytes.
  for (auto [from, to] : cases) EXPECT_EQ(NextSequence(from), to) << from;
}
