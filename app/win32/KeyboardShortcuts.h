#pragma once

#include <string>
#include <string_view>
#include <vector>

// The keyboard of the native window without the window: which caption a typed letter presses and
// which command a key of the main window gives. Letters are UTF-16 (wchar_t is 16 bits on
// Windows); key codes are the virtual-key codes of Windows.

// The shortcut letter a caption marks with "&", upper case; 0 when it marks none ("&&" is a plain
// "&").
wchar_t MnemonicOf(std::wstring_view caption);

// The caption (an index into `captions`) that a letter typed with Alt, or alone in a dialog,
// presses: the caption whose "&" letter it is, in either case, or, for a Latin letter, the one
// whose Cyrillic letter that key stands for among these captions' letters (Alt+S presses
// "&Сторниране" with the Latin layout active, as Alt+С does with the Cyrillic one). -1 when none.
// A caption left empty takes no key (a control hidden or disabled).
int CaptionForKey(const std::vector<std::wstring>& captions, wchar_t typed);

// The choice dialog's captions with a shortcut letter each: the first letter of a caption that
// marks none, unless an earlier caption has that letter already (then it gets none).
std::vector<std::wstring> WithShortcutLetters(const std::vector<std::wstring>& captions);

// The main window's own keys, beside the "&" letters.
enum class TMainKey {
  None,
  GoToNumber,  // F2, Ctrl+L: the focus to the receipt number, its text selected
  History,     // F9: the register's list of refunds
  Repeat,      // Ctrl+Shift+R: "Повторно сторниране..."
};

TMainKey MainWindowKey(unsigned virtualKey, bool ctrl, bool shift, bool alt);
