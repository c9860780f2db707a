// CPU used by the port's event monitor thread while received bytes wait unread: the far end
// offers 1 MB for one second and nobody reads. Measured from /proc for the monitor thread alone,
// once with no callbacks (the monitor is armed for nothing and should not wake at all) and once
// with an OnRxChar that never reads (the edge-triggered wait wakes per burst, not per byte).
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "PtyPair.h"
#include "serial/MyCPort.h"

namespace {

std::set<int> Threads() {
  std::set<int> ids;
  DIR* d = opendir("/proc/self/task");
  while (dirent* e = d ? readdir(d) : nullptr) {
    if (e->d_name[0] != '.') ids.insert(std::stoi(e->d_name));
  }
  if (d) closedir(d);
  return ids;
}

// Run time of a thread in nanoseconds: schedstat when the kernel keeps it, else utime + stime.
double CpuMs(int tid) {
  const std::string base = "/proc/self/task/" + std::to_string(tid);
  std::ifstream sched(base + "/schedstat");
  long long ns = 0;
  if (sched >> ns) return ns / 1e6;
  std::ifstream stat(base + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t close = line.rfind(')');
  std::string field;
  long long utime = 0, stime = 0;
  std::istringstream rest(line.substr(close + 2));
  for (int i = 3; rest >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) {
      stime = std::stoll(field);
      break;
    }
  }
  return (utime + stime) * 1000.0 / sysconf(_SC_CLK_TCK);
}

// Voluntary context switches of a thread: each time it blocked in its wait and was woken again.
long Wakeups(int tid) {
  std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  }
  return -1;
}

// Offers 1 MB over one second to a port opened with the default events and nobody reading, and
// prints the monitor thread's CPU time and how often its event wait returned.
bool Measure(bool listening) {
  PtyPair pty;
  fcntl(pty.Master(), F_SETFL, fcntl(pty.Master(), F_GETFL) | O_NONBLOCK);
  TComPort port;
  port.SetPort(pty.ComName());
  port.SetSyncMethod(smNone);  // the default events: a monitor runs
  std::atomic<long> notified{0};
  if (listening) port.SetOnRxChar([&](TCustomComPort&, int32_t) { ++notified; });
  const std::set<int> before = Threads();
  port.OpenPort();
  int monitor = -1;
  for (int tid : Threads())
    if (!before.count(tid)) monitor = tid;
  if (monitor < 0) {
    std::printf("no monitor thread found\n");
    return false;
  }
  // The thread's own start and first block are no part of the measurement.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const double start = CpuMs(monitor);
  const long wakesBefore = Wakeups(monitor);
  const std::string chunk(4096, 'x');
  size_t offered = 0, taken = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < end) {
    if (offered < (1u << 20)) {
      const ssize_t n = ::write(pty.Master(), chunk.data(), chunk.size());
      offered += chunk.size();
      if (n > 0) taken += static_cast<size_t>(n);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double used = CpuMs(monitor) - start;
  const long wakes = Wakeups(monitor) - wakesBefore;
  std::printf("%s:\n",
              listening ? "OnRxChar assigned, never reads" : "no callbacks (as the journal link)");
  std::printf("  far end offered %zu bytes, the line took %zu, %d wait unread\n", offered, taken,
              port.InputQueueCount());
  std::printf(
      "  monitor thread: %.3f ms CPU over 1 s (limit 10 ms): %s; %ld wake-ups, %ld OnRxChar\n",
      used, used < 10.0 ? "ok" : "TOO HIGH", wakes, notified.load());
  port.ClosePort();
  return used < 10.0;
}

}  // namespace

int main() {
  const bool quiet = Measure(false);
  const bool listening = Measure(true);
  return quiet && listening ? 0 : 1;
}
