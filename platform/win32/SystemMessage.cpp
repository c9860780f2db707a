/*
 * Asks FormatMessageA to allocate the system's text for a Win32 error, copies it, frees the buffer
 * with LocalFree, and strips trailing line breaks and spaces; no text gives an empty string.
 */
#include "platform/win32/SystemMessage.h"

#include <windows.h>

namespace platform::win32 {

std::string SystemMessage(uint32_t error) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = n > 0 && text != nullptr ? std::string(text, n) : std::string();
  if (text != nullptr) LocalFree(text);
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  return message;
}

}  // namespace platform::win32
