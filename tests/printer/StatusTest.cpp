/*
 * Tests the printer status layer: error texts by code, bit reads on the status bytes, the two
 * checks that throw ECmdException, the listing of set bits, and how a device builds its last error
 * text from code, answer and status.
 */
#include <gtest/gtest.h>

#include "ScriptedDevice.h"
#include "platform/Cp1251.h"
#include "printer/CmdException.h"
#include "printer/ErrorMessages.h"
#include "printer/StatusBits.h"
#include "printer/TextFields.h"

using namespace printer;
using printer_test::StatusWith;

TEST(ErrorMessages, TextBlankExtra) {
  // ErrorMessage always puts one blank between the code's text and the extra text: code 999 has no
  // text, so it gives " x", and an empty extra leaves a trailing blank.
  EXPECT_EQ(ErrorMessage(210, "[2/0]"), "No paper. [2/0]");
  EXPECT_EQ(ErrorMessage(999, "x"), " x");
  EXPECT_EQ(ErrorMessage(120, ""), "Device is bussy. ");
  EXPECT_EQ(ErrorText(130), "Printer returns an error: ");
  EXPECT_EQ(ErrorText(250),
            "Error in payment. The accumulated amount is negative or payment type has limited "
            "functionality.");
}

TEST(ErrorMessages, CyrillicLettersAreSingleCp1251Bytes) {
  // Cyrillic letters sit as single CP1251 bytes inside Latin text; turning them into UTF-8 is left
  // to Cp1251ToUtf8.
  EXPECT_EQ(ErrorText(213),
            "Fisk.\xEC"
            "emory is locked.");
  EXPECT_EQ(ErrorText(233), "\xCEpened fiscal receipt.");
  EXPECT_EQ(ErrorText(235), "\xCEpened comment receipt.");
  EXPECT_EQ(platform::Cp1251ToUtf8(ErrorText(213)), "Fisk.мemory is locked.");
}

TEST(ErrorMessages, EveryCodeOfTheTableIsKnown) {
  const int codes[] = {101, 102, 103, 104, 105, 106, 107, 109, 110, 111, 112, 120, 130,
                       132, 200, 201, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212,
                       213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225,
                       226, 227, 228, 229, 230, 231, 233, 235, 236, 237, 238, 239, 240,
                       241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 256};
  for (int code : codes) EXPECT_FALSE(ErrorText(code).empty()) << code;
  // Codes missing from the table, 0 included, give an empty text.
  for (int code : {0, 108, 202, 232, 234, 252}) EXPECT_TRUE(ErrorText(code).empty()) << code;
}

TEST(Status, TestBitCountsMissingBytesAsZero) {
  std::string s = StatusWith({{2, 3}});
  EXPECT_TRUE(TestBit(s, 2, 3));
  EXPECT_FALSE(TestBit(s, 2, 2));
  // Bit 7 of byte 5 reads as set in the helper's status, while byte 6, past its end, reads as
  // clear, as does any bit of an empty string.
  EXPECT_TRUE(TestBit(s, 5, 7));
  EXPECT_FALSE(TestBit("", 0, 0));
  EXPECT_FALSE(TestBit(s, 6, 0));
}

namespace {

// Returns the code and detail of the ECmdException the check throws, or {0, ""} when it throws
// none; any other exception leaves the test.
std::pair<int, std::string> Raised(void (*check)(const TDataBuffer&), const TDataBuffer& status) {
  try {
    check(status);
  } catch (const ECmdException& e) {
    return {e.Code, e.Detail()};
  }
  return {0, ""};
}

}  // namespace

TEST(Status, GeneralChecksInOrder) {
  // The cases fix the order of the checks: a length other than six gives 200 with "[6/length]",
  // byte 0 bit 0 wins over bit 1, and byte 0 bit 1 wins over byte 1 bit 1. CheckStatusSyntax stops
  // at byte 0, and neither check raises on byte 2 bit 0 or byte 0 bit 4.
  const struct {
    std::string status;
    int code;
    const char* detail;
    int syntaxCode;
  } cases[] = {
      {std::string(6, '\0'), 0, "", 0},
      {std::string(5, '\x80'), 200, "[6/5]", 200},
      {std::string(7, '\x80'), 200, "[6/7]", 200},
      {StatusWith({{0, 0}, {0, 1}}), 205, "[0/0]", 205},
      {StatusWith({{0, 1}, {1, 1}}), 204, "[0/1]", 204},
      {StatusWith({{1, 1}, {1, 0}}), 216, "[1/1]", 0},
      {StatusWith({{1, 0}}), 223, "[1/0]", 0},
      {StatusWith({{2, 0}, {0, 4}}), 0, "", 0},
  };
  for (const auto& c : cases) {
    auto [code, detail] = Raised(CheckStatus, c.status);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(detail, c.detail);
    EXPECT_EQ(Raised(CheckStatusSyntax, c.status).first, c.syntaxCode);
  }
}

TEST(Status, DescribeStatusListsSetBitsButTheExceptedOne) {
  EXPECT_EQ(DescribeStatus(StatusWith({}), 0), "");
  EXPECT_EQ(DescribeStatus(StatusWith({{0, 0}, {2, 0}}), 0),
            "Syntax error in command. , No paper. ");
  // The second argument drops that code's own bit: with 210 given, only the byte 4 bit 4 text
  // remains.
  EXPECT_EQ(DescribeStatus(StatusWith({{2, 0}, {4, 4}}), 210), " Fiscal memory is full. ");
  // The output follows the list's order, not byte order: byte 5 bit 0 comes before byte 1 bit 3.
  EXPECT_EQ(DescribeStatus(StatusWith({{5, 0}, {1, 3}}), 0),
            " Low battery (Clock is in RESET). , Fisk.\xEC"
            "emory is locked. ");
  // Bits outside the list say nothing.
  EXPECT_EQ(DescribeStatus(StatusWith({{0, 4}, {2, 3}, {2, 5}, {1, 6}}), 0), "");
}

TEST(Status, SetCommandErrorJoinsCodeAnswerAndStatus) {
  printer_test::ScriptedDevice dev;
  // The text is the exception's message, a blank, then the status described without code 205's own
  // bit, so only byte 0 bit 1 is named.
  dev.SetCommandError(ECmdException(205, "[0/0]"), StatusWith({{0, 0}, {0, 1}}), "");
  EXPECT_EQ(dev.LastError, 205);
  EXPECT_EQ(dev.LastErrorText, "Syntax error in command. [0/0]  Invalid command. ");

  // Once StripErrorMarks has removed its marks, what is left of the answer follows a "#", blanks
  // included; an empty remainder adds no "#".
  dev.SetCommandError(ECmdException(210, "[2/0]"), "", "E:1234");
  EXPECT_EQ(dev.LastErrorText, "No paper. [2/0]#1234");
  dev.SetCommandError(ECmdException(210, "[2/0]"), "", " E:\xA2 ");
  EXPECT_EQ(dev.LastErrorText, "No paper. [2/0]#  ");
  dev.SetCommandError(ECmdException(210, "[2/0]"), "", "E:");
  EXPECT_EQ(dev.LastErrorText, "No paper. [2/0]");

  dev.LastError = 42;
  // Any other exception gives its what() text and leaves LastError as it was.
  dev.SetCommandError(std::runtime_error("boom"), StatusWith({}), "x");
  EXPECT_EQ(dev.LastErrorText, "boom");
  EXPECT_EQ(dev.LastError, 42);
}
