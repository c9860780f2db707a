#include "app/service/ServiceRun.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <thread>

#include "app/service/AccessToken.h"
#include "app/service/ServiceRoutes.h"
#include "base/FileLogger.h"
#include "base/UConstUnit.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/VersionResource.h"
#include "refund/DeskRegister.h"
#include "register/OpenRegister.h"
#include "register/PendingRegister.h"
#include "register/ServerUri.h"

namespace {

void LoadRunSettings(const TStartOptions& options) {
  AppExePath = options.ExePath.empty() ? platform::RunningExecutablePath() : options.ExePath;
  if (platform::IsExistingFile(AppExePath)) LoadSettings(SettingsFilePath());
  if (!options.PortName.empty()) ComPortName = options.PortName;
}

// The write end of the pipe that SIGTERM and SIGINT write to. A signal handler reaches nothing
// else, so it is the one process-wide value here; -1 while no service runs.
std::atomic<int> stopPipe{-1};

extern "C" void OnStopSignal(int) {
  const char byte = 1;
  const int fd = stopPipe.load();
  if (fd >= 0) [[maybe_unused]]
    const auto written = ::write(fd, &byte, 1);
}

// SIGTERM and SIGINT stop the service from a thread of its own, whichever thread the signal
// arrives on (the demo device's threads were started before the service). The destructor puts
// the previous handlers back and ends the thread when the service ended otherwise.
class TStopSignals {
 public:
  TStopSignals() {
    if (::pipe2(pipe_, O_CLOEXEC) != 0) pipe_[0] = pipe_[1] = -1;
    stopPipe = pipe_[1];
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previousTerm_);
    ::sigaction(SIGINT, &action, &previousInt_);
  }
  ~TStopSignals() {
    ::sigaction(SIGTERM, &previousTerm_, nullptr);
    ::sigaction(SIGINT, &previousInt_, nullptr);
    stopPipe = -1;
    if (pipe_[1] >= 0) ::close(pipe_[1]);  // ends the waiter's read when no signal came
    if (waiter_.joinable()) waiter_.join();
    if (pipe_[0] >= 0) ::close(pipe_[0]);
  }
  TStopSignals(const TStopSignals&) = delete;
  TStopSignals& operator=(const TStopSignals&) = delete;

  void OnSignal(std::function<void()> stop) {
    waiter_ = std::thread([this, stop = std::move(stop)] {
      char byte = 0;
      ssize_t got = 0;
      do got = ::read(pipe_[0], &byte, 1);
      while (got < 0 && errno == EINTR);
      if (got == 1) stop();
    });
  }

 private:
  int pipe_[2] = {-1, -1};
  struct sigaction previousTerm_ {
  }, previousInt_{};
  std::thread waiter_;
};

}  // namespace

int RunService(const TServeOptions& serve, const TStartOptions& options, std::FILE* out,
               std::FILE* err) {
  TServiceConfig config;
  config.Listen = serve;
  config.Version = GetVersionText("");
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
  std::unique_ptr<refreg::RefundRegister> store;
  try {
    TDeskRegister opened = OpenDeskRegister(options.Demo);
    store = std::move(opened.Store);
    config.DeskId = opened.DeskId;
  } catch (const std::exception& e) {
    std::fprintf(err, "storno serve: the refund register cannot be opened: %s\n", e.what());
    return 1;
  }
  // A caller that goes away mid-answer must not end the service.
  ::signal(SIGPIPE, SIG_IGN);
  TStopSignals signals;
  TRefundService service(config, *store);
  std::string error;
  if (!service.Bind(error)) {
    std::fprintf(err, "storno serve: %s\n", error.c_str());
    LogError("Service not started: " + error);
    return 1;
  }
  const std::string where = (serve.TlsCert.empty() ? "http://" : "https://") + serve.Address + ":" +
                            std::to_string(service.Port());
  LogMessage("Refund service on " + where + ", port " + ComPortName + ", register " +
             store->Describe());
  std::fprintf(out, "storno serve: listening on %s (printer port %s)\n", where.c_str(),
               ComPortName.c_str());
  std::fflush(out);
  signals.OnSignal([&service] {
    LogMessage("Refund service stopping: the running refund finishes first");
    service.Stop();
  });
  const bool served = service.Serve();
  service.Stop();
  LogMessage("Refund service stopped");
  return served ? 0 : 1;
}
