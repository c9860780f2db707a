/*
 * Window-free functions that map keys to captions and commands. MnemonicOf reads a caption's "&"
 * letter. CaptionForKey uses it to find which caption a typed letter presses, translating a Latin
 * key through LatinShortcutKeys when no caption claims that key. WithShortcutLetters gives
 * unmarked captions a letter of their own, and MainWindowKey maps a virtual key plus the modifier
 * state to the main window's commands.
 */
#include "app/win32/KeyboardShortcuts.h"

#include "app/desk/ShortcutLetters.h"

namespace {

// Windows virtual-key codes for F2 and F9.
constexpr unsigned kKeyF2 = 0x71;
constexpr unsigned kKeyF9 = 0x78;

bool IsLatin(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool IsLetter(wchar_t c) {
  // Cyrillic letters: the contiguous А..я block plus Ё and ё, which lie outside it.
  return IsLatin(c) || (c >= L'А' && c <= L'я') || c == L'Ё' || c == L'ё';
}

wchar_t Upper(wchar_t c) {
  if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - L'a' + L'A');
  return static_cast<wchar_t>(UpperCyrillic(static_cast<char32_t>(c)));
}

}  // namespace

wchar_t MnemonicOf(std::wstring_view caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != L'&') continue;
    // Example: "A&&B&c" skips the doubled "&&" and returns 'C'; a lone "&" at the end marks
    // nothing.
    if (caption[i + 1] != L'&') return Upper(caption[i + 1]);
    ++i;
  }
  return 0;
}

int CaptionForKey(const std::vector<std::wstring>& captions, wchar_t typed) {
  if (!IsLetter(typed)) return -1;
  const wchar_t own = Upper(typed);
  std::u32string letters;
  for (const std::wstring& caption : captions)
    if (const wchar_t letter = MnemonicOf(caption)) letters += static_cast<char32_t>(letter);
  // A Latin key a caption of the window marks itself keeps its own meaning.
  wchar_t wanted = own;
  // A Latin letter that no caption marks is looked up in the map built from these captions'
  // letters; if the map has no entry for it, the result is -1.
  if (IsLatin(own) && letters.find(static_cast<char32_t>(own)) == std::u32string::npos) {
    const auto keys = LatinShortcutKeys(letters);
    const auto found = keys.find(static_cast<char>(own));
    if (found == keys.end()) return -1;
    wanted = static_cast<wchar_t>(found->second);
  }
  // When two captions share a letter, the first one wins.
  for (std::size_t k = 0; k < captions.size(); ++k)
    if (!captions[k].empty() && MnemonicOf(captions[k]) == wanted) return static_cast<int>(k);
  return -1;
}

std::vector<std::wstring> WithShortcutLetters(const std::vector<std::wstring>& captions) {
  std::vector<std::wstring> marked = captions;
  std::wstring used;
  for (std::wstring& caption : marked) {
    if (const wchar_t own = MnemonicOf(caption)) {
      used += own;
      continue;
    }
    // Only the caption's first letter is tried. If an earlier caption already uses it, the loop
    // still breaks and the caption stays unmarked, e.g. {"Да","Друго"} gives "&Да" and "Друго".
    for (std::size_t i = 0; i < caption.size(); ++i) {
      if (!IsLetter(caption[i])) continue;
      if (used.find(Upper(caption[i])) == std::wstring::npos) {
        used += Upper(caption[i]);
        caption.insert(i, 1, L'&');
      }
      break;
    }
  }
  return marked;
}

TMainKey MainWindowKey(unsigned virtualKey, bool ctrl, bool shift, bool alt) {
  // Any key with Alt down is left to the mnemonics. Each rule fixes both Ctrl and Shift, so
  // Shift+F2 and Ctrl+Shift+L match nothing.
  if (alt) return TMainKey::None;
  if (!ctrl && !shift && virtualKey == kKeyF2) return TMainKey::GoToNumber;
  if (ctrl && !shift && virtualKey == 'L') return TMainKey::GoToNumber;
  if (!ctrl && !shift && virtualKey == kKeyF9) return TMainKey::History;
  if (ctrl && shift && virtualKey == 'R') return TMainKey::Repeat;
  return TMainKey::None;
}
