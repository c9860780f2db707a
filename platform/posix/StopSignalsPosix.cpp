#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "platform/StopSignals.h"

namespace platform {

namespace {

// The write end of the pipe that SIGTERM and SIGINT write to. A signal handler reaches nothing
// else, so it is the one process-wide value here; -1 while nothing waits for a stop.
std::atomic<int> stopPipe{-1};

extern "C" void OnStopSignal(int) {
  const char byte = 1;
  const int fd = stopPipe.load();
  if (fd >= 0) [[maybe_unused]]
    const auto written = ::write(fd, &byte, 1);
}

}  // namespace

struct TStopSignals::TState {
  int pipe[2] = {-1, -1};
  struct sigaction previousTerm {
  }, previousInt{}, previousPipe{};
  std::thread waiter;
};

TStopSignals::TStopSignals(std::function<void()> stop) : state_(std::make_unique<TState>()) {
  TState& s = *state_;
  if (::pipe2(s.pipe, O_CLOEXEC) != 0) s.pipe[0] = s.pipe[1] = -1;
  stopPipe = s.pipe[1];
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, &s.previousTerm);
  ::sigaction(SIGINT, &action, &s.previousInt);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &s.previousPipe);
  s.waiter = std::thread([&s, stop = std::move(stop)] {
    char byte = 0;
    ssize_t got = 0;
    do got = ::read(s.pipe[0], &byte, 1);
    while (got < 0 && errno == EINTR);
    if (got == 1) stop();
  });
}

TStopSignals::~TStopSignals() {
  TState& s = *state_;
  ::sigaction(SIGTERM, &s.previousTerm, nullptr);
  ::sigaction(SIGINT, &s.previousInt, nullptr);
  ::sigaction(SIGPIPE, &s.previousPipe, nullptr);
  stopPipe = -1;
  if (s.pipe[1] >= 0) ::close(s.pipe[1]);  // ends the waiter's read when no signal came
  if (s.waiter.joinable()) s.waiter.join();
  if (s.pipe[0] >= 0) ::close(s.pipe[0]);
}

}  // namespace platform
