/*
 * Tests the logic behind the program's windows by feeding fixed inputs to pure functions and
 * comparing the results with hand-computed ones. It covers the animated wait bar's frame steps,
 * the choice dialog's button captions and geometry, the stored window state and the quantity text
 * typed in the preview. Only the window-state tests touch disk, through an INI file in a temporary
 * directory that the fixture creates before each test and removes after it. Those tests also write
 * unrelated keys with platform::WriteProfileString, to check that saving window state leaves them
 * untouched.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/windowlogic/DialogButtonLayout.h"
#include "app/windowlogic/QuantityText.h"
#include "app/windowlogic/WaitBar.h"
#include "app/windowlogic/WindowStateStore.h"
#include "platform/IniFile.h"
#include "refund/TextUtil.h"

namespace {

// ---- the running bar ----

struct BarCase {
  // Each case is one frame: the bar before, the strip width it moves in, and the bar expected
  // after a single AdvanceWaitBar call.
  TWaitBar before;
  int width;
  TWaitBar after;
};

TEST(WaitBar, OneFrameMovesByTheTable) {
  const BarCase cases[] = {
      {{0, 0, 0}, 389, {0, 7, 0}},      // grows to the right by w / 50
      {{0, 385, 0}, 389, {0, 389, 1}},  // passes the right edge: clamped, next phase
      {{0, 389, 0}, 389, {0, 389, 1}},  // already at the edge: the next step passes it
      {{378, 389, 1}, 389, {385, 389, 1}},
      {{385, 389, 1}, 389, {389, 389, 2}},  // L reaches R: bar gone, grows back leftwards
      {{7, 389, 2}, 389, {0, 389, 3}},      // L reaches 0
      {{0, 7, 3}, 389, {0, 0, 0}},          // R reaches 0: the cycle starts again
      {{0, 0, 0}, 20, {0, 1, 0}},           // a narrow strip still moves
  };
  // The step is width / 50, so 389 gives 7. The last case shows that a width of 20, where 20 / 50
  // is 0, still moves by 1.
  for (const auto& c : cases) {
    TWaitBar bar = c.before;
    AdvanceWaitBar(bar, c.width);
    EXPECT_EQ(bar.Left, c.after.Left)
        << "from L=" << c.before.Left << " R=" << c.before.Right << " phase " << c.before.Phase;
    EXPECT_EQ(bar.Right, c.after.Right) << "from phase " << c.before.Phase;
    EXPECT_EQ(bar.Phase, c.after.Phase) << "from phase " << c.before.Phase;
  }
}

// Drives AdvanceWaitBar until the bar is back at L = R = 0 in phase 0. Every frame must keep 0 <=
// L <= R <= width, and a phase may only advance by one, wrapping from 3 to 0.
TEST(WaitBar, FullCycleStaysInsideTheStripAndReturnsToStart) {
  const int width = 389;
  EXPECT_EQ(WaitBarStep(width), 7);
  TWaitBar bar;
  int phaseChanges = 0;
  int frames = 0;
  do {
    const int phase = bar.Phase;
    AdvanceWaitBar(bar, width);
    ++frames;
    ASSERT_LE(0, bar.Left);
    ASSERT_LE(bar.Left, bar.Right);
    ASSERT_LE(bar.Right, width);
    if (bar.Phase != phase) {
      EXPECT_EQ(bar.Phase, (phase + 1) % 4);
      ++phaseChanges;
    }
  } while (!(bar.Phase == 0 && bar.Left == 0 && bar.Right == 0) && frames < 1000);
  EXPECT_EQ(phaseChanges, 4);
  // At width 389 each phase takes 56 frames: 55 steps of 7 reach 385, and the 56th passes 389 and
  // is clamped. The whole cycle is therefore 4 * 56 = 224 frames.
  EXPECT_EQ(frames, 4 * 56);
}

// ---- the choice dialog's buttons ----

TEST(DialogButtons, LongestCaptionCountsCharactersAndTakesTheFirstAmongEquals) {
  // Counted in characters, index 2 has sixteen, the most of the four.
  EXPECT_EQ(LongestCaptionIndex({"Опер.грешка", "Връщане", "Промяна дан.осн.", "Отказ"}), 2);
  // Six bytes of Cyrillic are three characters: "abcd" is longer.
  EXPECT_EQ(LongestCaptionIndex({"Жжж", "abcd"}), 1);
  // Ties go to the first caption of the longest length, and an empty list gives -1.
  EXPECT_EQ(LongestCaptionIndex({"ab", "cd", "e"}), 0);
  EXPECT_EQ(LongestCaptionIndex({}), -1);
}

TEST(DialogButtons, MissingOrBlankCaptionKeepsTheStandardOne) {
  // The result always has one caption per standard button. A given caption replaces the standard
  // one unless it is blank, positions past the given list keep their standard caption, and given
  // captions beyond the standard count are dropped.
  const std::vector<std::string> standard = {"&Yes", "&No", "OK", "Cancel"};
  EXPECT_EQ(ButtonCaptions(standard, {"A", "  ", "C"}),
            (std::vector<std::string>{"A", "&No", "C", "Cancel"}));
  EXPECT_EQ(ButtonCaptions(standard, {"A", "B", "C", "D", "extra"}),
            (std::vector<std::string>{"A", "B", "C", "D"}));
}

// The input holds the measured caption width and height, the dialog width and height, and one top
// per button. The expected layout holds the column flag, the resulting dialog width and height,
// and one rectangle per button.
struct LayoutCase {
  const char* name;
  TDialogButtonsInput input;
  TDialogButtonsLayout expected;
};

// A button is 14 wider and 14 taller than the measured caption (100 × 13 gives 114 × 27). Buttons
// sit in a row with 4 between them while the width is at most 150; from 151 they stack in a
// centred column.
TEST(DialogButtons, GeometryFromMeasuredSizes) {
  const std::vector<int> tops = {80, 80, 80, 80};
  const LayoutCase cases[] = {
      // W = 114, H = 27, row width (114 + 4) * 4 + 8 = 480, centred in 500.
      {"row in a wide dialog",
       {100, 13, 500, 130, tops},
       {false,
        500,
        130,
        {{14, 80, 114, 27}, {132, 80, 114, 27}, {250, 80, 114, 27}, {368, 80, 114, 27}}}},
      {"row widens a narrow dialog",
       {100, 13, 300, 130, tops},
       {false,
        480,
        130,
        {{4, 80, 114, 27}, {122, 80, 114, 27}, {240, 80, 114, 27}, {358, 80, 114, 27}}}},
      // Row width 484 and dialog 501: 250 - 242 + 4, halves rounded towards zero.
      {"odd widths round down",
       {101, 13, 501, 130, tops},
       {false,
        501,
        130,
        {{12, 80, 115, 27}, {131, 80, 115, 27}, {250, 80, 115, 27}, {369, 80, 115, 27}}}},
      {"W of exactly 150 stays in a row",
       {136, 13, 700, 130, tops},
       {false,
        700,
        130,
        {{42, 80, 150, 27}, {196, 80, 150, 27}, {350, 80, 150, 27}, {504, 80, 150, 27}}}},
      // W = 151: a column at 200 - 75, each 31 lower, dialog 80 + 4 * 31 + 27 high.
      {"column heightens the dialog",
       {137, 13, 400, 130, tops},
       {true,
        400,
        231,
        {{125, 80, 151, 27}, {125, 111, 151, 27}, {125, 142, 151, 27}, {125, 173, 151, 27}}}},
      {"column keeps a tall dialog",
       {137, 13, 400, 300, tops},
       {true,
        400,
        300,
        {{125, 80, 151, 27}, {125, 111, 151, 27}, {125, 142, 151, 27}, {125, 173, 151, 27}}}},
      // A column wider than the dialog would stick out on the left: the dialog grows to hold it.
      {"column wider than the dialog",
       {286, 13, 200, 300, {80}},
       {true, 308, 300, {{4, 80, 300, 27}}}},
      {"no buttons", {100, 13, 200, 100, {}}, {false, 200, 100, {}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ArrangeButtonGeometry(c.input), c.expected) << c.name;
  }
}

// ---- the window-state store ----

class WindowStateStoreTest : public ::testing::Test {
 protected:
  // The directory name joins the run's random seed and the test name, so different tests and seeds
  // never share a file. remove_all first clears anything an aborted earlier run left behind.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("storno-winstate-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ini_ = (dir_ / "storno.ini").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string FileText() const {
    std::ifstream in(ini_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path dir_;
  std::string ini_;
};

// WriteWindowState rewrites only its own keys: OPENCASHDRW in the same section and COMPORT in
// another section must survive. NormPos is stored as its four numbers joined by commas.
TEST_F(WindowStateStoreTest, RoundTripKeepsTheOtherKeysOfTheSection) {
  platform::WriteProfileString(ini_, "OTHER", "OPENCASHDRW", "1");
  platform::WriteProfileString(ini_, "COMMUNICATION", "COMPORT", "COM7");
  TWindowState state;
  TWindowPlacement placement;
  placement.ShowCmd = kShowMaximized;
  placement.NormPos = {10, 20, 730, 540};
  placement.PixelsPerInch = 120;
  state.Placement = placement;
  state.Splitter1_Left = 333;
  state.MemoReciept_Width = 330;
  state.eRecieptNo_Text = "  125 ";
  ASSERT_TRUE(WriteWindowState(ini_, state));

  TWindowState expected = state;
  // The stored receipt number is read back trimmed, so a round trip changes only that field.
  expected.eRecieptNo_Text = "125";  // stored trimmed
  EXPECT_EQ(ReadWindowState(ini_), expected);
  EXPECT_EQ(platform::ReadProfileString(ini_, "OTHER", "OPENCASHDRW", ""), "1");
  EXPECT_EQ(platform::ReadProfileString(ini_, "COMMUNICATION", "COMPORT", ""), "COM7");
  EXPECT_EQ(platform::ReadProfileString(ini_, "OTHER", "NormPos", ""), "10,20,730,540");
}

// A rejected receipt number is not written, so the file keeps the last accepted one.
TEST_F(WindowStateStoreTest, OnlyAValidReceiptNumberIsStored) {
  platform::WriteProfileString(ini_, "OTHER", "OPENCASHDRW", "1");
  TWindowState state;
  // Surrounding whitespace, the CR and LF included, is trimmed before the number is checked.
  state.eRecieptNo_Text = " 1006\r\n";
  ASSERT_TRUE(WriteWindowState(ini_, state));
  EXPECT_EQ(ReadWindowState(ini_).eRecieptNo_Text, "1006");
  // Anything else keeps the last good number: no text with line breaks can add keys either.
  for (const char* text : {"12\r\nOPENCASHDRW=0\n[COMMUNICATION]\nCOMPORT=COM9", "abc", "0",
                           "10061004x", "99999999999", ""}) {
    state.eRecieptNo_Text = text;
    ASSERT_TRUE(WriteWindowState(ini_, state));
    EXPECT_EQ(ReadWindowState(ini_).eRecieptNo_Text, "1006") << text;
  }
  EXPECT_EQ(platform::ReadProfileString(ini_, "OTHER", "OPENCASHDRW", ""), "1");
  EXPECT_EQ(platform::ReadProfileString(ini_, "COMMUNICATION", "COMPORT", "none"), "none");
}

// A missing file reads as the default state. Each garbled value (a non-numeric frame part, a unit
// suffix, an empty value or a blank one) leaves only its own field unset and does not fail the
// read.
TEST_F(WindowStateStoreTest, MissingOrGarbledKeysLeaveFieldsEmpty) {
  EXPECT_EQ(ReadWindowState(ini_), TWindowState{});  // no file at all
  std::ofstream(ini_) << "[OTHER]\r\nNormPos=1,2,x,4\r\nSplitter1_Left=12px\r\n"
                         "MemoReciept_Width=\r\neRecieptNo_Text=   \r\n";
  EXPECT_EQ(ReadWindowState(ini_), TWindowState{});
  // An empty or inverted frame is no placement, nor one whose width no int holds.
  for (const char* frame : {"100,100,50,300", "-2147483648,0,2147483647,100"}) {
    std::ofstream(ini_) << "[OTHER]\r\nNormPos=" << frame << "\r\nShowCmd=3\r\n";
    EXPECT_FALSE(ReadWindowState(ini_).Placement.has_value()) << frame;
  }
}

// ---- the quantities typed in the preview ----

TEST(QuantityText, WhatTheOperatorTypesIsReadToTheThousandthOrNotAtAll) {
  // ParseQuantity returns thousandths as int64, or nullopt. It accepts a dot or a comma and trims
  // surrounding spaces. It allows at most three fraction digits and no sign, exponent or inner
  // space. The largest value it accepts is 999999999.999; 1000000000 is refused.
  const std::pair<const char*, std::optional<int64_t>> cases[] = {
      {"2", 2000},
      {"1.5", 1500},
      {"0,25", 250},
      {" 3 ", 3000},
      {"0.001", 1},
      {".5", 500},
      {"7.", 7000},
      {"0", 0},
      {"999999999.999", 999999999999},
      {"", std::nullopt},
      {".", std::nullopt},
      {"1.2345", std::nullopt},
      {"1.2.3", std::nullopt},
      {"-1", std::nullopt},
      {"1e3", std::nullopt},
      {"1 000", std::nullopt},
      {"1000000000", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const auto& [text, milli] : cases) EXPECT_EQ(ParseQuantity(text), milli) << text;
  // MilliText goes the other way, always writing three decimals after a dot: 250 becomes "0.250".
  EXPECT_EQ(MilliText(2000), "2.000");
  EXPECT_EQ(MilliText(250), "0.250");
  EXPECT_EQ(MilliText(1), "0.001");
}

}  // namespace
