// The storno executable of a build without the window toolkit: the commands only.
#include <cstdio>

#include "app/StornoMain.h"

int main(int argc, char** argv) {
  return StornoMain(argc, argv, [](int, char**, const TStartOptions&) {
    std::fprintf(stderr,
                 "storno: this build has no window; use a command (storno --help lists them)\n");
    return 1;
  });
}
