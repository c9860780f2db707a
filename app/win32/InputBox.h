#pragma once

#include <windows.h>

#include <string>

// The one-line input box: its caption, the prompt above the field and the field's first text in
// `value`, with "Добре" and "Отказ". True with the text typed in `value` on "Добре" or Enter;
// false on "Отказ", Escape or the close box (value unchanged).
bool InputBox(HWND owner, const std::wstring& caption, const std::wstring& prompt,
              std::wstring& value);
