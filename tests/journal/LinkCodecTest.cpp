/*
 * Tests the journal link's stateless helpers: the checksum and its hex fields, command and line
 * splitting, the joined error text, identity lookup and trimming.
 */
#include <gtest/gtest.h>

#include "journal/LinkCrc.h"
#include "journal/LinkErrors.h"
#include "journal/LinkText.h"
#include "journal/MorlanCommUnit.h"
#include "journal/TarvikDeviceUnit.h"
#include "journal/UTarvikDeviceKlUnit.h"

namespace journal {
namespace {

TEST(LinkCrc, MatchesTheCatalogueCheckValueAndKnownFrames) {
  // 0xFEE8 is the checksum's catalogue check value over the nine digits, and empty input gives 0.
  EXPECT_EQ(LinkCrc("123456789"), 0xFEE8);
  EXPECT_EQ(LinkCrc(""), 0x0000);
  // HexDigits pads to the width asked for, so a frame's checksum field is always four characters.
  EXPECT_EQ(HexDigits(LinkCrc("1S0008ping 111"), 4).size(), 4u);
  EXPECT_EQ(HexDigits(0xBEEF, 4), "BEEF");
  EXPECT_EQ(HexDigits(10, 1), "A");
}

TEST(LinkCrc, HexFieldsIgnoreCaseAndRejectNonDigits) {
  // Any byte that is not a hex digit, a space or a sign included, makes the whole field -1; letter
  // case does not matter.
  EXPECT_EQ(ParseHex("00fF"), 255);
  EXPECT_EQ(ParseHex("FFFF"), 65535);
  EXPECT_EQ(ParseHex("00 1"), -1);
  EXPECT_EQ(ParseHex("-001"), -1);
  EXPECT_EQ(ParseHex("G"), -1);
}

TEST(LinkText, FirstWordStopsAtTheFirstSpaceOutsideQuotes) {
  EXPECT_EQ(FirstWord("SKLEN 5 5 010 0"), "SKLEN");
  EXPECT_EQ(FirstWord("\"my cmd\" x"), "my cmd");
  EXPECT_EQ(FirstWord("ping"), "ping");
  EXPECT_EQ(FirstWord(" lead"), "");
}

TEST(LinkText, LinesSplitAtEveryKindOfLineBreak) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (V{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n"), (V{"a"}));
  EXPECT_EQ(SplitLines("\r\n\r\nx"), (V{"", "", "x"}));
  // The pair \n\r counts as two breaks and leaves an empty line between them. A trailing break
  // adds no line, yet JoinLines ends every line, the last one too.
  EXPECT_EQ(SplitLines("a\n\rb"), (V{"a", "", "b"}));
  EXPECT_TRUE(SplitLines("").empty());
  EXPECT_EQ(JoinLines({"a", ""}), "a\r\n\r\n");
  EXPECT_EQ(JoinLines({}), "");
}

TEST(LinkErrors, AddErrorJoinsLinesAndKeepsTheFixedTexts) {
  TMorlanComm link;
  link.AddError(leOpenPort, "[COM9]");
  link.AddError(leCommunication);
  link.AddError(leWrongFrame, "[R][3/4]");
  EXPECT_EQ(link.LastErrorText,
            "Fail opening com port:  [COM9]\r\nCommunication error.\r\n"
            "Device respond with wrong frame. [R][3/4]");
  EXPECT_EQ(LinkErrorText(leInvalidResponse), "Invalid responce from device.");
  EXPECT_EQ(LinkErrorText(leRetryRequest), "Device respond with retry request");
}

TEST(InfoValue, MatchesNamesWithoutCaseFirstLineWinsValueKeepsLaterEquals) {
  // Names compare whole and ignore case, and the first matching line wins. The value is everything
  // after the first '=', so an empty name matches a line that starts with '='.
  std::vector<std::string> lines = {"model=X", "MOD=Y", "FDIN=a=b", "FMIN", "=z"};
  EXPECT_EQ(InfoValue(lines, "MODEL"), "X");
  EXPECT_EQ(InfoValue(lines, "mod"), "Y");
  EXPECT_EQ(InfoValue(lines, "FDIN"), "a=b");
  EXPECT_EQ(InfoValue(lines, "FMIN"), "");  // a line without "=" names nothing
  EXPECT_EQ(InfoValue(lines, ""), "z");
}

TEST(TrimControls, RemovesSpacesAndControlsAtBothEndsOnly) {
  // Only spaces and control bytes at the ends go; the tab inside stays.
  EXPECT_EQ(TrimControls("\r\n  \x01 text \t x \r\n\x1b"), "text \t x");
  EXPECT_EQ(TrimControls(" \r\n \r\n"), "");
  EXPECT_EQ(TrimControls("\xc0"), "\xc0");  // cp1251 letters are not controls
}

}  // namespace
}  // namespace journal
