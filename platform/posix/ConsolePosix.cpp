#include <unistd.h>

#include "platform/Console.h"

namespace platform {

bool IsInteractive(std::FILE* stream) {
  return stream != nullptr && ::isatty(::fileno(stream)) == 1;
}

void UseUtf8Console() {}

}  // namespace platform
