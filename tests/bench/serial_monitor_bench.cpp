// CPU used by the port's event monitor thread while received bytes wait unread: the far end
// offers 1 MB for one second and nobody reads. Measured from /proc for the monitor thread alone.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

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

}  // namespace

int main() {
  PtyPair pty;
  fcntl(pty.Master(), F_SETFL, fcntl(pty.Master(), F_GETFL) | O_NONBLOCK);
  TComPort port;
  port.SetPort(pty.ComName());
  port.SetSyncMethod(smNone);  // the default events: a monitor runs
  const std::set<int> before = Threads();
  port.OpenPort();
  int monitor = -1;
  for (int tid : Threads())
    if (!before.count(tid)) monitor = tid;
  if (monitor < 0) {
    std::printf("no monitor thread found\n");
    return 1;
  }
  const double start = CpuMs(monitor);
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
  std::printf("far end offered %zu bytes, the line took %zu, %d wait unread\n", offered, taken,
              port.InputQueueCount());
  std::printf("monitor thread CPU over 1 s: %.3f ms (limit 10 ms): %s\n", used,
              used < 10.0 ? "ok" : "TOO HIGH");
  port.ClosePort();
  return 0;
}
