// The executable's version text, kept in a section of its own so that it can be read back from the
// file by path (GetVersionText) without running it. Compiled into the executable itself, not into a
// library, so the linker always keeps it.
#include "platform/VersionResource.h"

#ifndef STORNO_VERSION_TEXT
#error "STORNO_VERSION_TEXT must be defined by the build"
#endif

extern "C" {
__attribute__((used, section(".storno_version"))) const char kStornoFileVersion[] =
    STORNO_VERSION_TEXT;
}
