/*
 * Serves as the one entry routine that the front ends share, passing in how to open their window.
 * It parses the arguments and answers --version and --help at once. For the window it first checks
 * for a display. With --demo it starts the simulated device and puts that device's port into the
 * start options. It then hands the options either to the window runner or to RunCommand. A parse
 * error returns 64 after printing the error and the usage text.
 */
#include "app/StornoMain.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/CommandLine.h"
#include "app/cli/CommandRun.h"
#include "app/demo/DemoDevice.h"
#include "base/UConstUnit.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/VersionResource.h"
#include "register/ServerUri.h"

namespace {

// Returned for any command line ParseCommandLine rejects.
constexpr int kExitMisuse = 64;

// The name and version, then the files this copy uses, so an operator or an administrator can
// tell at once which layout is in force.
int PrintVersion() {
  const std::string path = platform::RunningExecutablePath();
  std::printf("%s %s\n", platform::FileNameOf(path).c_str(), GetVersionText("").c_str());
  // Filled only when still empty, so the settings, log and register paths printed below resolve
  // from the running executable.
  if (AppExePath.empty()) AppExePath = path;
  // The register location passes through refreg::RedactedLocation before it is printed.
  std::printf("settings: %s\nlog directory: %s\nregister: %s\ndesk identity: %s\n",
              SettingsFilePath().c_str(), LogDirectoryPath().c_str(),
              refreg::RedactedLocation(RegisterLocation()).c_str(), DeskIdentityPath().c_str());
  return 0;
}

// The demo flag puts " --demo" into both example commands, so the suggestion can be pasted as it
// stands.
int NoDisplay(bool demo) {
  std::fprintf(stderr,
               "storno: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window "
               "cannot open.\nUse a command instead, for example:\n"
               "  storno%s search N\n  storno%s refund N --reason R --yes\n"
               "(storno --help lists the commands)\n",
               demo ? " --demo" : "", demo ? " --demo" : "");
  return 1;
}

}  // namespace

int StornoMain(int argc, char** argv, const WindowRunner& runWindow) {
  platform::UseUtf8Console();
  // Drops argv[0] when present; with argc 0 the vector is empty and the parser sees no command.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const TParsedCommandLine parsed = ParseCommandLine(args);
  if (!parsed.Ok) {
    std::fprintf(stderr, "storno: %s\n%s", parsed.Error.c_str(), UsageText().c_str());
    return kExitMisuse;
  }
  const TCommandLine& line = parsed.Line;
  // Version and help are answered before the display check and before any demo device starts.
  if (line.Command == TCommand::cmdVersion) return PrintVersion();
  if (line.Command == TCommand::cmdHelp) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  const bool window = line.Command == TCommand::cmdWindow;
  if (window && !platform::DisplayAvailable()) return NoDisplay(line.Demo);

  TStartOptions options;
  options.PortName = line.PortName;
  std::unique_ptr<TDemoDevice> demo;
  // The device lives in this unique_ptr until StornoMain returns, so it outlasts both runWindow
  // and RunCommand; its port overrides any --port.
  if (line.Demo) {
    std::string error;
    demo = TDemoDevice::Start(error);
    if (!demo) {
      std::fprintf(stderr, "storno: the demo device did not start: %s\n", error.c_str());
      return 1;
    }
    options.Demo = true;
    options.PortName = demo->PortName();
  }
  // A port chosen for this run only never replaces the operator's setting.
  options.WriteSettings = options.PortName.empty();
  if (window) {
    // An empty runner is reported as a missing display, status 1.
    if (!runWindow) return NoDisplay(line.Demo);
    return runWindow(argc, argv, options);
  }
  // demo.get() is null unless --demo was given.
  return RunCommand(line, options, stdout, stderr, stdin, demo.get());
}
