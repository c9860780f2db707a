// The Latin keys that answer a window's Cyrillic shortcut letters, decided per window.
#include <gtest/gtest.h>

#include "app/desk/ShortcutLetters.h"

namespace {

using TKeys = std::map<char, char32_t>;

TEST(ShortcutLetters, EachLetterAnswersItsSoundAndWhereFreeItsLookAlike) {
  struct Case {
    const char* window;
    std::u32string letters;
    TKeys keys;
  } cases[] = {
      // The main window: "&Сторниране", "&Затвори", "&Файл", "&Артикули".
      {"main window", U"СЗФА", {{'S', U'С'}, {'C', U'С'}, {'Z', U'З'}, {'F', U'Ф'}, {'A', U'А'}}},
      // The reason dialog: "Опер.грешка", "Връщане", "Промяна дан.осн."; lower case as typed.
      {"reason dialog", U"овп", {{'O', U'О'}, {'V', U'В'}, {'B', U'В'}, {'P', U'П'}}},
      // H is Х's by sound, so Н keeps only N; Ц's sound takes C from С; Б's takes B from В.
      {"sound wins",
       U"ХНЦСБВ",
       {{'H', U'Х'}, {'X', U'Х'}, {'N', U'Н'}, {'C', U'Ц'}, {'S', U'С'}, {'B', U'Б'}, {'V', U'В'}}},
      // Р looks like P, but П sounds as P; alone, Р has both.
      {"П and Р", U"ПР", {{'P', U'П'}, {'R', U'Р'}}},
      {"Р alone", U"Р", {{'R', U'Р'}, {'P', U'Р'}}},
      // A Latin shortcut of the same window keeps its key; letters with no Latin sound get none.
      {"Latin O and Ж", U"ОТЖO", {{'T', U'Т'}}},
      {"nothing", U"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    EXPECT_EQ(LatinShortcutKeys(c.letters), c.keys);
  }
}

TEST(ShortcutLetters, TheTableOfBothLayouts) {
  const std::pair<char32_t, char> sounds[] = {{U'С', 'S'}, {U'В', 'V'}, {U'О', 'O'}, {U'П', 'P'},
                                              {U'Т', 'T'}, {U'Д', 'D'}, {U'Н', 'N'}, {U'З', 'Z'},
                                              {U'Ф', 'F'}, {U'Х', 'H'}, {U'ж', 0},   {U'S', 0}};
  for (const auto& [letter, key] : sounds) EXPECT_EQ(LatinOfSameSound(letter), key);
  const std::pair<char32_t, char> looks[] = {{U'С', 'C'}, {U'В', 'B'}, {U'Н', 'H'}, {U'Т', 'T'},
                                             {U'О', 'O'}, {U'х', 'X'}, {U'П', 0}};
  for (const auto& [letter, key] : looks) EXPECT_EQ(LatinLookAlike(letter), key);
}

}  // namespace
