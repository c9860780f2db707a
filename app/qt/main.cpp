#include <cstdio>
#include <cstring>
#include <string>

#include "app/UConstUnit.h"
#include "platform/VersionResource.h"

#if STORNO_WITH_WINDOW
#include "app/StornoMain.h"
#include "app/qt/RunMainWindow.h"
#endif

int main(int argc, char** argv) {
#if STORNO_WITH_WINDOW
  return StornoMain(argc, argv, RunMainWindow);
#else
  // Until the workstation is built in, only the version answers.
  AppExePath = platform::RunningExecutablePath();
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    const auto slash = AppExePath.find_last_of('/');
    std::printf("%s %s\n", AppExePath.substr(slash + 1).c_str(), GetVersionText("").c_str());
    return 0;
  }
  std::fprintf(stderr, "usage: storno [--port COMn] [--demo] [COMMAND]\n       storno --version\n");
  return 64;
#endif
}
