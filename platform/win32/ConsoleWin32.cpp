#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "platform/Console.h"

namespace platform {
namespace {

// The console's code pages before this program changed them: the console is the user's, shared
// with the shell that started the program, and gets them back at the exit.
UINT previousOutput = 0;
UINT previousInput = 0;

void RestoreCodePages() {
  if (previousOutput != 0) SetConsoleOutputCP(previousOutput);
  if (previousInput != 0) SetConsoleCP(previousInput);
}

}  // namespace

bool IsInteractive(std::FILE* stream) {
  // _isatty is true for any character device (NUL among them): ask for a console's mode as well.
  if (stream == nullptr) return false;
  const int fd = ::_fileno(stream);
  if (fd < 0 || !::_isatty(fd)) return false;
  const HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  DWORD mode = 0;
  return h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

void UseUtf8Console() {
  // Without a console (output into a file or a pipe) there is nothing to change: the bytes pass
  // as they are.
  previousOutput = GetConsoleOutputCP();
  previousInput = GetConsoleCP();
  if (previousOutput == 0 && previousInput == 0) return;
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
  std::atexit(RestoreCodePages);
}

bool DisplayAvailable() {
  return true;
}

}  // namespace platform
