#pragma once

#include <map>
#include <string>

// A cashier types digits with either keyboard layout active, so the window's Cyrillic shortcut
// letters (Alt+С, the reason dialog's О/В/П) must answer the Latin layout's keys too. Letters are
// Unicode code points; Latin keys are the upper-case ASCII letters a keyboard's key codes use.
// Pure C++, so every window of the workstation (the Qt one, the native Windows one) shares it.

// The Latin key of the same sound, where the Bulgarian phonetic layout puts it (С -> S, В -> V,
// Х -> H); 0 for a letter with no Latin letter of its sound (Ж, Ш, Щ, Ъ, Ь, Ю, Я, Ч).
char LatinOfSameSound(char32_t letter);

// The Latin letter that looks like it (С -> C, В -> B, Н -> H); 0 when none does.
char LatinLookAlike(char32_t letter);

// The upper case of a Cyrillic letter; any other character unchanged.
char32_t UpperCyrillic(char32_t letter);

// For the Cyrillic shortcut letters of one window (or dialog), which of them each Latin key also
// triggers. Every letter gets the key of its sound; its look-alike only where that key is no
// other letter's of the same window, the sound winning a collision (in a window with both Х and
// Н, H is Х's). Letters are taken in either case; a Latin letter among them keeps its own key
// and gets no entry.
std::map<char, char32_t> LatinShortcutKeys(const std::u32string& letters);
