/*
 * Converts between the program's CP1251 strings and Windows' UTF-16, going through UTF-8 both
 * ways, and reads or prepares text for controls.
 */
#include "app/win32/WinText.h"

#include <windows.h>

#include "platform/Cp1251.h"

std::wstring WideOfUtf8(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  // The first call only counts the UTF-16 units; the second fills a buffer of exactly that size.
  std::wstring text(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), n);
  return text;
}

std::string Utf8Of(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), n,
                      nullptr, nullptr);
  return utf8;
}

std::wstring Wide(const std::string& cp1251) {
  return WideOfUtf8(platform::Cp1251ToUtf8(cp1251));
}

std::string Narrow(const std::wstring& text) {
  return platform::Utf8ToCp1251(Utf8Of(text));
}

std::wstring MultiLine(const std::string& cp1251) {
  const std::wstring text = Wide(cp1251);
  std::wstring lines;
  lines.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    // A lone CR, a lone LF and CRLF all become CRLF, which multi-line edit controls need:
    // "a\nb\r\nc" gives "a\r\nb\r\nc".
    if (c == L'\r' || c == L'\n') {
      lines += L"\r\n";
      if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    } else {
      lines += c;
    }
  }
  return lines;
}

std::wstring WindowText(void* hwnd) {
  const HWND window = static_cast<HWND>(hwnd);
  const int n = GetWindowTextLengthW(window);
  // One extra unit holds the terminator GetWindowTextW writes; the result is cut to what was
  // copied, so a failure gives an empty string.
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(window, text.data(), n + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}
