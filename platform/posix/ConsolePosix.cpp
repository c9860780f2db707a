/*
 * Console queries on POSIX: a stream is interactive when its descriptor is a terminal, and a
 * display exists when DISPLAY or WAYLAND_DISPLAY is non-empty.
 */
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>

#include "platform/Console.h"

namespace platform {

bool IsInteractive(std::FILE* stream) {
  return stream != nullptr && ::isatty(::fileno(stream)) == 1;
}

void UseUtf8Console() {}

bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace platform
