#include <cstdio>
#include <cstring>
#include <string>

#include "app/UConstUnit.h"
#include "platform/VersionResource.h"

namespace {

std::string FileNameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  AppExePath = platform::RunningExecutablePath();
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s %s\n", FileNameOf(AppExePath).c_str(), GetVersionText("").c_str());
    return 0;
  }
  std::fprintf(stderr, "usage: storno [--port COMn] [--demo] [COMMAND]\n       storno --version\n");
  return 64;
}
