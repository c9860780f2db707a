/*
 * Tests conversion between the single-byte code page and UTF-8: every byte survives a round trip,
 * known letters map both ways, and text that cannot be stored or is not valid UTF-8 becomes
 * question marks.
 */
#include <gtest/gtest.h>

#include "platform/Cp1251.h"

using namespace platform;

TEST(Cp1251, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  // Every value from 0 to 255 appears once, so each single byte must come back unchanged after
  // passing through UTF-8.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = Cp1251ToUtf8(all);
  EXPECT_EQ(Utf8ToCp1251(utf8), all);
}

TEST(Cp1251, KnownLetters) {
  struct Case {
    std::string cp1251;
    std::string utf8;
  } cases[] = {
      {"\xC0\xC1\xC2", "АБВ"},
      {"\xE0\xFF", "ая"},
      {"\xA8\xB8", "Ёё"},
      {"\x88", "€"},
      {"\xB9", "№"},
      {"abc 123", "abc 123"},
      {"\xD1\xF2\xEE\xF0\xED\xE8\xF0\xE0\xED\xE5", "Сторниране"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp1251ToUtf8(c.cp1251), c.utf8);
    EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251);
  }
}

TEST(Cp1251, CharactersWithoutCp1251FormBecomeQuestionMarks) {
  // A valid character outside the code page becomes a single '?' however many UTF-8 bytes it
  // takes, so the four-byte emoji gives one.
  EXPECT_EQ(Utf8ToCp1251("a日b"), "a?b");
  EXPECT_EQ(Utf8ToCp1251("😀"), "?");
  // Malformed and over-long input gives one '?' for each byte, so a three-byte over-long form
  // gives three.
  EXPECT_EQ(Utf8ToCp1251("\xFF\xC3"), "??");    // malformed UTF-8
  EXPECT_EQ(Utf8ToCp1251("x\xE2\x82"), "x??");  // cut-off sequence
  // Over-long forms of NUL, "/" and "1" are malformed, never the byte they spell.
  EXPECT_EQ(Utf8ToCp1251(std::string("a\xC0\x80"
                                     "b")),
            "a??b");
  EXPECT_EQ(Utf8ToCp1251("\xE0\x80\xAF"), "???");
  EXPECT_EQ(Utf8ToCp1251("\xF0\x80\x80\xB1"), "????");
}
