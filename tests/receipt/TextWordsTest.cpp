/*
 * Tests the text helpers the receipt parser builds on: picking a field, trimming, splitting lines,
 * replacing the first match, removing and comparing without case, and cutting to a length.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "receipt/TextWords.h"

namespace {

using namespace receipt_text;

// Word counts from 1 and skips empty fields, so in ",a,,b" a is word 1 and b is word 2. A number
// past the last word, or 0, gives an empty string. Blanks inside a field are kept, and each
// character of the delimiter string separates.
TEST(WordTest, EmptyFieldsDoNotCountAsWords) {
  struct Case {
    std::string text;
    int n;
    std::string word;
  };
  const Case cases[] = {
      {",a,,b", 1, "a"},          {",a,,b", 2, "b"}, {",a,,b", 3, ""}, {"pt,0,20.00", 1, "pt"},
      {"pt,0,20.00", 3, "20.00"}, {"", 1, ""},       {",,,", 1, ""},   {"a", 0, ""},
      {"a, b ,c", 2, " b "},
  };
  for (const auto& c : cases) EXPECT_EQ(Word(c.text, c.n, ","), c.word) << c.text << " #" << c.n;
  EXPECT_EQ(Word("a;b@c", 2, ";@"), "b");
}

TEST(TrimTest, RemovesBlanksAndControlCharactersOnly) {
  // The explicit length of 11 keeps the leading NUL. Characters up to the space, NUL included, are
  // trimmed from both ends, while DEL is kept.
  EXPECT_EQ(Trim(std::string("\0\t plu,1 \r\x1f", 11)), "plu,1");
  EXPECT_EQ(Trim("\x7f"
                 "a"),
            "\x7f"
            "a");
  EXPECT_EQ(Trim("\xa0"), "\xa0");  // a cp1251 no-break space is a character, not a blank
  EXPECT_EQ(Trim(" \n "), "");
}

TEST(LineCursorTest, EachOfCrLfAndCrLfEndsOneLine) {
  std::vector<std::string> lines;
  // A lone \r, a lone \n or \r\n each end one line, so "\n\r" gives an empty line between d and e;
  // the final \n adds no empty line.
  LineCursor cursor("a\rb\nc\r\nd\n\re\r\r\n\nf\n");
  for (std::string_view line; cursor.Next(line);) lines.emplace_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d", "", "e", "", "", "f"}));
}

TEST(TextEditTest, ReplaceAndRemove) {
  EXPECT_EQ(ReplaceFirst("Sofia^xa;Main 1^xa;x", "^xa;", ";"), "Sofia;Main 1^xa;x");
  // An empty pattern leaves the text unchanged.
  EXPECT_EQ(ReplaceFirst("abc", "", "x"), "abc");
  EXPECT_EQ(RemoveAllNoCase("^xaMilk^XA 1^Xa", "^xa"), "Milk 1");
  EXPECT_TRUE(SameText("R_FISCAL", "r_fiscal"));
  EXPECT_FALSE(SameText("\xc0", "\xe0"));  // only ASCII letters fold
  // Cut keeps at most the given count of characters.
  EXPECT_EQ(Cut(std::string(300, 'x'), 255).size(), 255u);
}

}  // namespace
