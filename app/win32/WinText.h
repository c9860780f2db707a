#pragma once

#include <string>

// Text at the border of the native window: the core's cp1251 to the UTF-16 of the Windows
// controls and back.

std::wstring Wide(const std::string& cp1251);
std::string Narrow(const std::wstring& text);

// The same for UTF-8 (the windows' own texts, shared with the Qt window).
std::wstring WideOfUtf8(const std::string& utf8);
std::string Utf8Of(const std::wstring& text);

// A message of the core (lines parted by CR, CR LF or LF) as a control shows its lines: CR LF.
std::wstring MultiLine(const std::string& cp1251);

// The text of a window or control.
std::wstring WindowText(void* hwnd);
