// The native window's logic, without a window: which caption a key presses in either keyboard
// layout, the main window's keys, where a stored placement may be restored, the history list's
// order, and the window state as the Windows profile functions keep it.
#include <gtest/gtest.h>

#include "app/win32/HistoryOrder.h"
#include "app/win32/KeyboardShortcuts.h"
#include "app/win32/PlacementFit.h"
#include "app/windowlogic/WindowStateStore.h"
#include "common/TempDir.h"

namespace {

// One key case: the character typed and the caption index expected to answer it, or -1 when none
// should.
struct TKeyCase {
  wchar_t Typed;
  int Pressed;
};

// Labels each failure with the character's code, so that Cyrillic keys stay readable in the test
// output.
void ExpectKeys(const std::vector<std::wstring>& captions, const std::vector<TKeyCase>& cases) {
  for (const TKeyCase& c : cases)
    EXPECT_EQ(CaptionForKey(captions, c.Typed), c.Pressed) << "key " << static_cast<int>(c.Typed);
}

// CaptionForKey accepts a caption's marked Cyrillic letter in either case, and also the Latin key
// in its place. So 'S' and 's' reach "&Сторниране", 'Z' reaches "&Затвори", 'A' the third caption
// and 'F' "&Файл".
TEST(Win32Shortcuts, MainWindowLettersAnswerEitherLayout) {
  const std::vector<std::wstring> window = {L"&Сторниране", L"&Затвори",
                                            L"&Артикули за сторниране: ...", L"&Файл"};
  // 'C' also reaches caption 0. Keys that no caption marks, such as 'Q', '1' and 'Б', give -1.
  ExpectKeys(window, {{L'С', 0},
                      {L'с', 0},
                      {L'S', 0},
                      {L's', 0},
                      {L'C', 0},  // the look-alike of С, which no letter here claims
                      {L'Z', 1},
                      {L'з', 1},
                      {L'A', 2},
                      {L'F', 3},
                      {L'ф', 3},
                      {L'Q', -1},
                      {L'1', -1},
                      {L'Б', -1}});
  // A control off or hidden takes no key, in neither layout.
  ExpectKeys({L"", L"&Затвори"}, {{L'S', -1}, {L'С', -1}, {L'Z', 1}});
  // A Latin letter a caption marks itself keeps its own meaning.
  ExpectKeys({L"&Въвеждане", L"&Book"}, {{L'B', 1}, {L'V', 0}});
}

// WithShortcutLetters marks each caption's first letter unless an earlier caption already took it.
// That is why "Отказ" is left unmarked once "&Опер.грешка" owns О.
TEST(Win32Shortcuts, ReasonDialogGetsFirstFreeLettersAndLatinKeys) {
  const std::vector<std::wstring> reasons =
      WithShortcutLetters({L"Опер.грешка", L"Връщане", L"Промяна дан.осн.", L"Отказ"});
  // "Отказ" starts with the letter "Опер.грешка" took: it gets none, as the Qt dialog does.
  EXPECT_EQ(reasons, (std::vector<std::wstring>{L"&Опер.грешка", L"&Връщане", L"&Промяна дан.осн.",
                                                L"Отказ"}));
  // Both 'v' and 'b' reach "&Връщане", 'p' and 'П' reach the third reason, and 'x' reaches
  // nothing.
  ExpectKeys(reasons, {{L'o', 0}, {L'v', 1}, {L'b', 1}, {L'p', 2}, {L'П', 2}, {L'x', -1}});
  // Captions that mark their letter keep it, and take it from later ones.
  EXPECT_EQ(WithShortcutLetters({L"&Да", L"Добре", L"&&1 Не"}),
            (std::vector<std::wstring>{L"&Да", L"Добре", L"&&1 &Не"}));
  // 'N' and 'H' both answer "&Не". In the line above, "&&" is a literal ampersand, so that caption
  // gets its mark on Н, while "Добре" loses Д to "&Да".
  ExpectKeys({L"&Да", L"&Не"}, {{L'D', 0}, {L'N', 1}, {L'H', 1}});
}

// MainWindowKey needs the exact modifiers. F2 or Ctrl+L go to the number, F9 opens the history and
// Ctrl+Shift+R repeats. A missing or extra modifier (Ctrl+R, Alt+F9, Ctrl+F2) or a plain letter
// gives None.
TEST(Win32Shortcuts, MainWindowKeyTable) {
  // These are the Windows virtual-key codes of F2 and F9.
  constexpr unsigned F2 = 0x71, F9 = 0x78;
  struct TCase {
    unsigned Key;
    bool Ctrl, Shift, Alt;
    TMainKey Command;
  } cases[] = {
      {F2, false, false, false, TMainKey::GoToNumber},
      {'L', true, false, false, TMainKey::GoToNumber},
      {F9, false, false, false, TMainKey::History},
      {'R', true, true, false, TMainKey::Repeat},
      {'R', true, false, false, TMainKey::None},
      {'L', false, false, false, TMainKey::None},  // typing an L is no shortcut
      {F9, false, false, true, TMainKey::None},
      {F2, true, false, false, TMainKey::None},
  };
  // A failure prints the key code of its case.
  for (const TCase& c : cases)
    EXPECT_EQ(MainWindowKey(c.Key, c.Ctrl, c.Shift, c.Alt), c.Command) << c.Key;
}

// There are two work areas: the first is 1280 wide and 770 high, and the second runs from x 1280
// to 3200 and is 1040 high. A frame off both screens, one 900 high against the first screen's 770,
// or one 500 by 300 under the 640 by 400 minimum is refused.
TEST(Win32Placement, RestoredOnlyWhereItFits) {
  const std::vector<TWindowRect> areas = {{0, 0, 1280, 770}, {1280, 0, 3200, 1040}};
  // Wraps a frame and show command into the optional stored placement that PlacementToRestore
  // takes.
  const auto stored = [](TWindowRect frame, int showCmd) {
    TWindowPlacement p;
    p.NormPos = frame;
    p.ShowCmd = showCmd;
    return std::optional<TWindowPlacement>(p);
  };
  struct TCase {
    const char* What;
    std::optional<TWindowPlacement> Stored;
    bool Restored;
    int ShowCmd;
  } cases[] = {
      {"on the first screen", stored({100, 50, 960, 610}, kShowNormal), true, kShowNormal},
      {"on the second screen", stored({1400, 50, 2400, 900}, kShowNormal), true, kShowNormal},
      {"maximised stays so", stored({100, 50, 960, 610}, kShowMaximized), true, kShowMaximized},
      {"minimised opens normal", stored({100, 50, 960, 610}, kShowMinimized), true, kShowNormal},
      {"off every screen", stored({4000, 50, 4800, 600}, kShowNormal), false, 0},
      {"taller than its screen", stored({0, 0, 900, 900}, kShowNormal), false, 0},
      {"below the usable minimum", stored({0, 0, 500, 300}, kShowNormal), false, 0},
      {"nothing stored", std::nullopt, false, 0},
  };
  for (const TCase& c : cases) {
    // 640 and 400 are the minimum width and height passed to the check.
    const auto placement = PlacementToRestore(c.Stored, areas, 640, 400);
    // ASSERT stops the case if a placement appears for "nothing stored", before c.Stored would be
    // dereferenced.
    ASSERT_EQ(placement.has_value(), c.Restored) << c.What;
    if (placement) {
      // A restored placement keeps the stored frame as it was. Only the show command may change:
      // minimised opens as normal.
      EXPECT_EQ(placement->NormPos, c.Stored->NormPos) << c.What;
      EXPECT_EQ(placement->ShowCmd, c.ShowCmd) << c.What;
    }
  }
}

// With nothing stored there is no width. Splitter1_Left serves until MemoReciept_Width is set, and
// then that wins. A width beyond the desktop is cut to it (99999 gives 1920). An own width of 0
// restores nothing, even with Splitter1_Left still 300.
TEST(Win32Placement, PaneWidthPrefersItsOwnAndStaysOnTheDesktop) {
  TWindowState state;
  EXPECT_FALSE(PaneWidthToRestore(state, 1920));
  state.Splitter1_Left = 300;
  EXPECT_EQ(PaneWidthToRestore(state, 1920), 300);
  state.MemoReciept_Width = 340;
  EXPECT_EQ(PaneWidthToRestore(state, 1920), 340);
  state.MemoReciept_Width = 99999;
  EXPECT_EQ(PaneWidthToRestore(state, 1920), 1920);
  state.MemoReciept_Width = 0;
  EXPECT_FALSE(PaneWidthToRestore(state, 1920));
}

// Builds a row whose cells are the start time, the receipt and the reason, followed by six empty
// cells. StartedAt, Day and PaidBackCents are set for the sort and the filters.
THistoryRow Row(int32_t receipt, int64_t cents, const std::string& day, const char* reason) {
  THistoryRow row({day + " 10:00:00", std::to_string(receipt), reason, "", "", "", "", "", ""},
                  receipt);
  row.StartedAt = day + " 10:00:00";
  row.Day = day;
  row.PaidBackCents = cents;
  return row;
}

// The results are indices into list.Rows. Descending is the exact reverse of ascending: the two
// 900s put row 2 before row 0 when ascending and row 0 first when descending.
TEST(Win32History, SortsByValueKeepingNewestFirstAmongEquals) {
  THistoryList list;
  // Newest first, as the register lists them.
  list.Rows = {Row(1001, 900, "2026-12-13", "R"), Row(17, 1000, "2026-12-13", "O"),
               Row(205, 900, "2026-12-12", "R")};
  // Amounts and numbers as numbers: 900 before 1000, 17 before 205.
  EXPECT_EQ(SortedHistoryRows(list, hcPaidBack, false), (std::vector<std::size_t>{2, 0, 1}));
  // Descending: 1000 (row 1) comes first, then the 900s with the newer row 0 ahead of row 2.
  EXPECT_EQ(SortedHistoryRows(list, hcPaidBack, true), (std::vector<std::size_t>{1, 0, 2}));
  // Receipt numbers compare as numbers: 17, then 205, then 1001.
  EXPECT_EQ(SortedHistoryRows(list, hcReceipt, false), (std::vector<std::size_t>{1, 2, 0}));
  // Equal dates: the register's order stands when descending.
  EXPECT_EQ(SortedHistoryRows(list, hcDate, true), (std::vector<std::size_t>{0, 1, 2}));
  // "O" sorts before the two "R" rows, whose tie falls as in the ascending amount sort: row 2,
  // then row 0.
  EXPECT_EQ(SortedHistoryRows(list, hcReason, false), (std::vector<std::size_t>{1, 2, 0}));

  const std::vector<std::size_t> order = {2, 1, 0};
  // Empty filters return the given order untouched.
  EXPECT_EQ(FilteredHistoryRows(list, order, "", ""), order);
  // The day filter keeps the rows of that day in the order passed in, not in the register's order.
  EXPECT_EQ(FilteredHistoryRows(list, order, "2026-12-13", ""), (std::vector<std::size_t>{1, 0}));
  // With its spaces dropped, the text "10" matches only receipt 1001. It does not match the
  // "10:00:00" time that every row holds.
  EXPECT_EQ(FilteredHistoryRows(list, order, "", " 10 "), (std::vector<std::size_t>{0}));
  // Both filters must hold: row 2 is on 2026-12-12, but 205 has no "1".
  EXPECT_EQ(FilteredHistoryRows(list, order, "2026-12-12", "1"), (std::vector<std::size_t>{}));
}

// WriteWindowState keeps the other sections ([OTHER] OPENCASHDRW=1) and writes each placement
// field under its own key. kShowMaximized is written as ShowCmd=3, Visible=1 is written though
// never set, and the receipt text is trimmed to "1001".
TEST(Win32WindowState, PlacementFieldsAreTheIniKeys) {
  TempDir dir;
  const std::string ini = dir.File("storno.ini");
  TempDir::Write(ini, "[OTHER]\r\nOPENCASHDRW=1\r\n");
  TWindowState state;
  TWindowPlacement placement;
  placement.Flags = 2;
  placement.ShowCmd = kShowMaximized;
  placement.MinMaxPos = {-1, -1, -8, -8};
  placement.NormPos = {120, 80, 980, 640};
  placement.PixelsPerInch = 144;
  state.Placement = placement;
  state.Splitter1_Left = 310;
  state.MemoReciept_Width = 310;
  state.eRecieptNo_Text = " 1001\r\n";
  ASSERT_TRUE(WriteWindowState(ini, state));

  const std::string text = TempDir::Read(ini);
  for (const char* line : {"OPENCASHDRW=1", "Flags=2", "ShowCmd=3", "MinMaxPos=-1,-1,-8,-8",
                           "NormPos=120,80,980,640", "PixelsPerInch=144", "Visible=1",
                           "Splitter1_Left=310", "MemoReciept_Width=310", "eRecieptNo_Text=1001"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

  TWindowState read = ReadWindowState(ini);
  // The trim is the only change from what was written, so the expected state takes the trimmed
  // text before the whole round trip is compared.
  state.eRecieptNo_Text = "1001";
  EXPECT_EQ(read, state);
}

}  // namespace
