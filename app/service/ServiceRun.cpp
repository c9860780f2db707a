/*
 * Starts the refund service for `storno serve` and returns its exit code. It reads the access
 * token when a token file is named, loads the settings, and takes the allowed hosts and origins
 * from the settings file's SERVICE section. It then opens the desk register, binds, and reports
 * the address on `out` and in the log. Finally it serves until a stop signal or a serving failure.
 * Each failure before serving is written to `err` as "storno serve: …" and ends the run with 1.
 */
#include "app/service/ServiceRun.h"

#include <memory>

#include "app/service/AccessToken.h"
#include "app/service/ServiceRoutes.h"
#include "base/FileLogger.h"
#include "base/UConstUnit.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/StopSignals.h"
#include "platform/VersionResource.h"
#include "refund/DeskRegister.h"
#include "register/OpenRegister.h"
#include "register/PendingRegister.h"
#include "register/ServerUri.h"

namespace {

// The executable path is the one given, or else the running one. Settings are loaded only when
// that path is an existing file. A port name given in the options is assigned after loading, so it
// overrides the port the settings name.
void LoadRunSettings(const TStartOptions& options) {
  AppExePath = options.ExePath.empty() ? platform::RunningExecutablePath() : options.ExePath;
  if (platform::IsExistingFile(AppExePath)) LoadSettings(SettingsFilePath());
  if (!options.PortName.empty()) ComPortName = options.PortName;
}

}  // namespace

int RunService(const TServeOptions& serve, const TStartOptions& options, std::FILE* out,
               std::FILE* err) {
  TServiceConfig config;
  config.Listen = serve;
  config.Version = GetVersionText("");
  // With no token file, config.Token stays empty. A named file that cannot be read ends the run
  // before any settings or register are touched.
  if (!serve.TokenFile.empty()) {
    std::string error;
    const auto token = ReadAccessToken(serve.TokenFile, error);
    if (!token) {
      std::fprintf(err, "storno serve: %s\n", error.c_str());
      return 1;
    }
    config.Token = *token;
  }
  LoadRunSettings(options);
  config.Guard.Hosts =
      SplitList(platform::ReadProfileString(SettingsFilePath(), "SERVICE", "Hosts", ""));
  config.Guard.Origins =
      SplitList(platform::ReadProfileString(SettingsFilePath(), "SERVICE", "Origins", ""));
  // The register is declared before the service, so the service is destroyed first and the
  // register outlives it, as TRefundService requires.
  std::unique_ptr<refreg::RefundRegister> store;
  try {
    TDeskRegister opened = OpenDeskRegister(options.Demo);
    store = std::move(opened.Store);
    config.DeskId = opened.DeskId;
  } catch (const std::exception& e) {
    std::fprintf(err, "storno serve: the refund register cannot be opened: %s\n", e.what());
    return 1;
  }
  TRefundService service(config, *store);
  std::string error;
  if (!service.Bind(error)) {
    std::fprintf(err, "storno serve: %s\n", error.c_str());
    LogError("Service not started: " + error);
    return 1;
  }
  // The scheme follows whether a certificate is named. The port is read back after Bind, so a
  // requested port 0 shows the one the system chose.
  const std::string where = (serve.TlsCert.empty() ? "http://" : "https://") + serve.Address + ":" +
                            std::to_string(service.Port());
  LogMessage("Refund service on " + where + ", port " + ComPortName + ", register " +
             store->Describe());
  std::fprintf(out, "storno serve: listening on %s (printer port %s)\n", where.c_str(),
               ComPortName.c_str());
  std::fflush(out);
  // The handler may run while Serve is blocked. Stop lets the running refund finish, and Serve
  // then returns.
  platform::TStopSignals signals([&service] {
    LogMessage("Refund service stopping: the running refund finishes first");
    service.Stop();
  });
  const bool served = service.Serve();
  // Also reached when Serve returned by itself on failure, so the service is always stopped before
  // it is destroyed.
  service.Stop();
  LogMessage("Refund service stopped");
  return served ? 0 : 1;
}
