#include "app/desk/ShortcutLetters.h"

#include <cctype>
#include <set>

namespace {

struct TLetterKeys {
  char32_t Letter;
  char Sound;
  char LookAlike;
};

constexpr TLetterKeys kLetters[] = {
    {U'А', 'A', 'A'}, {U'Б', 'B', 0},   {U'В', 'V', 'B'}, {U'Г', 'G', 0},   {U'Д', 'D', 0},
    {U'Е', 'E', 'E'}, {U'Ж', 0, 0},     {U'З', 'Z', 0},   {U'И', 'I', 0},   {U'Й', 'J', 0},
    {U'К', 'K', 'K'}, {U'Л', 'L', 0},   {U'М', 'M', 'M'}, {U'Н', 'N', 'H'}, {U'О', 'O', 'O'},
    {U'П', 'P', 0},   {U'Р', 'R', 'P'}, {U'С', 'S', 'C'}, {U'Т', 'T', 'T'}, {U'У', 'U', 'Y'},
    {U'Ф', 'F', 0},   {U'Х', 'H', 'X'}, {U'Ц', 'C', 0},   {U'Ч', 0, 0},     {U'Ш', 0, 0},
    {U'Щ', 0, 0},     {U'Ъ', 0, 0},     {U'Ь', 0, 0},     {U'Ю', 0, 0},     {U'Я', 0, 0},
};

const TLetterKeys* Find(char32_t letter) {
  letter = UpperCyrillic(letter);
  for (const TLetterKeys& keys : kLetters)
    if (keys.Letter == letter) return &keys;
  return nullptr;
}

}  // namespace

namespace {

// Whether the key is the sound of a letter of the window (kept even where that letter's own
// Latin shortcut took it, so a look-alike never lands on a key an operator hears as another).
bool Claimed(const std::set<char32_t>& window, char key) {
  for (char32_t letter : window)
    if (LatinOfSameSound(letter) == key) return true;
  return false;
}

}  // namespace

char32_t UpperCyrillic(char32_t letter) {
  if (letter >= U'а' && letter <= U'я') return letter - (U'а' - U'А');
  return letter;
}

char LatinOfSameSound(char32_t letter) {
  const TLetterKeys* keys = Find(letter);
  return keys ? keys->Sound : 0;
}

char LatinLookAlike(char32_t letter) {
  const TLetterKeys* keys = Find(letter);
  return keys ? keys->LookAlike : 0;
}

std::map<char, char32_t> LatinShortcutKeys(const std::u32string& letters) {
  std::set<char32_t> window;
  std::set<char> ownLatin;  // a Latin shortcut of the window keeps its key
  for (char32_t letter : letters) {
    if (Find(letter)) window.insert(UpperCyrillic(letter));
    if (letter < 128 && std::isalpha(static_cast<int>(letter)))
      ownLatin.insert(static_cast<char>(std::toupper(static_cast<int>(letter))));
  }
  std::map<char, char32_t> keys;
  for (char32_t letter : window)
    if (const char sound = LatinOfSameSound(letter); sound && !ownLatin.contains(sound))
      keys[sound] = letter;
  // Look-alikes go only to keys that no letter of this window claims by sound.
  for (char32_t letter : window) {
    const char look = LatinLookAlike(letter);
    if (look && !keys.contains(look) && !ownLatin.contains(look) && !Claimed(window, look))
      keys[look] = letter;
  }
  return keys;
}
