#pragma once

#include <cstdio>

// The terminal the commands talk to. One implementation per system: posix/ConsolePosix.cpp,
// win32/ConsoleWin32.cpp.

namespace platform {

// True when the stream is a terminal a person types into (not a file or a pipe): only then may a
// command ask its questions.
bool IsInteractive(std::FILE* stream);

// Makes the terminal show the UTF-8 text the commands write and pass on the UTF-8 an operator
// types. A POSIX terminal takes the locale's encoding, UTF-8 already; a Windows console would
// show the bytes in its own code page unless told.
void UseUtf8Console();

// Whether a window can be shown: on Linux an X or Wayland display is named; Windows always has
// its desktop.
bool DisplayAvailable();

}  // namespace platform
