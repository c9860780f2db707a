// 1000 request/answer round trips (60 bytes out, 20 back) on a pseudo-terminal: through the port
// object, and with raw read/write/poll calls on the same kind of line. Prints median and p99 of
// each and their ratio to raw.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PtyPair.h"
#include "serial/MyCPort.h"

namespace {

constexpr int kRounds = 1000;
constexpr size_t kRequest = 60;
constexpr size_t kAnswer = 20;

// The far end: answers every 60-byte request with 20 bytes, until `stop`.
void Answerer(int master, std::atomic<bool>& stop) {
  const std::string answer(kAnswer, 'A');
  std::string pending;
  char buf[256];
  while (!stop) {
    pollfd p{master, POLLIN, 0};
    // The 20 ms poll timeout lets the loop see stop at least that often, which bounds how long
    // Line's destructor waits in join.
    if (poll(&p, 1, 20) <= 0) continue;
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) return;
    // Requests can arrive split over several reads or several in one read, so bytes gather in
    // pending. Each whole 60 bytes earns one 20-byte answer and the rest waits. For example, reads
    // of 100 and then 20 bytes give one answer with 40 left over, then a second answer.
    pending.append(buf, static_cast<size_t>(n));
    while (pending.size() >= kRequest) {
      pending.erase(0, kRequest);
      if (::write(master, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size()))
        return;
    }
  }
}

struct Stats {
  double median, p99;
};

// Summarise sorts its own copy and needs at least one value. With 1000 values, the median is
// element 500 and p99 is element 990.
Stats Summarise(std::vector<double> us) {
  std::sort(us.begin(), us.end());
  return {us[us.size() / 2], us[us.size() * 99 / 100]};
}

// Any failed round trip ends the process, so no figures are printed from a partial run.
double TimeUs(const std::function<bool()>& roundTrip) {
  const auto t0 = std::chrono::steady_clock::now();
  if (!roundTrip()) {
    std::fprintf(stderr, "round trip failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

// The descriptor is non-blocking, so a write or read may take only part of the bytes, or none.
// Each time it takes none, the loop waits up to one second for the line to be ready. A poll that
// times out or fails makes the round trip fail.
bool RawRoundTrip(int fd) {
  static const std::string request(kRequest, 'R');
  size_t sent = 0;
  while (sent < kRequest) {
    const ssize_t n = ::write(fd, request.data() + sent, kRequest - sent);
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 1000) <= 0) return false;
    }
  }
  char buf[kAnswer];
  size_t got = 0;
  while (got < kAnswer) {
    const ssize_t n = ::read(fd, buf + got, kAnswer - got);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0) return false;
    }
  }
  return true;
}

bool PortRoundTrip(TComPort& port) {
  static const std::string request(kRequest, 'R');
  char buf[kAnswer];
  // Both counts must match exactly. A short answer within the port's read timeouts counts as a
  // failure.
  if (port.SendText(request) != static_cast<int32_t>(kRequest)) return false;
  return port.ReceiveBytes(buf, kAnswer) == static_cast<int32_t>(kAnswer);
}

// Each ratio is taken against the raw figures, so the raw line reports 1.00 against itself.
void Report(const char* what, Stats s, Stats raw) {
  std::printf("%-34s median %8.1f us  p99 %8.1f us  ratio median %.2f  p99 %.2f\n", what, s.median,
              s.p99, s.median / raw.median, s.p99 / raw.p99);
}

// One pseudo-terminal with its answering far end.
struct Line {
  PtyPair pty;
  std::atomic<bool> stop{false};
  std::thread far;
  // Members start in the order they are declared, so pty and stop exist before the thread begins
  // to read them.
  explicit Line(int com) : pty(com), far(Answerer, pty.Master(), std::ref(stop)) {}
  ~Line() {
    stop = true;
    far.join();
  }
};

int OpenRaw(const std::string& path) {
  // O_NONBLOCK is what RawRoundTrip's poll loops expect. cfmakeraw turns off echo and line
  // editing, so all 60 bytes reach the master as sent.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  return fd;
}

void Configure(TComPort& port, const std::string& name, bool withMonitor) {
  port.SetPort(name);
  port.SetBaudRate(br115200);
  port.SetSyncMethod(smNone);
  // With no events armed, the port runs no monitor thread. This is the printer set-up that the
  // monitored port is compared against.
  if (!withMonitor) port.SetEvents(TComEvents{});
  port.Timeouts().SetReadInterval(50);
  port.Timeouts().SetReadTotalMultiplier(50);
  port.Timeouts().SetReadTotalConstant(50);
  port.OpenPort();
}

}  // namespace

int main() {
  std::printf("%d round trips, %zu bytes out and %zu back, on pseudo-terminals\n", kRounds,
              kRequest, kAnswer);
  // Three lines side by side; the three kinds take turns round by round, so that the load of
  // the machine falls on all of them alike.
  Line rawLine(21), portLine(22), monitorLine(23);
  monitorLine.pty.Link(22, portLine.pty.SlavePath());  // the last pair's port directory is in force
  const int fd = OpenRaw(rawLine.pty.SlavePath());
  TComPort port, monitored;
  Configure(port, portLine.pty.ComName(), false);
  Configure(monitored, monitorLine.pty.ComName(), true);
  const std::function<bool()> kinds[] = {[&] { return RawRoundTrip(fd); },
                                         [&] { return PortRoundTrip(port); },
                                         [&] { return PortRoundTrip(monitored); }};
  std::vector<double> us[3];
  for (int i = 0; i < 50; ++i)
    for (auto& k : kinds) TimeUs(k);  // warm up
  for (int i = 0; i < kRounds; ++i)
    for (int k = 0; k < 3; ++k) us[(i + k) % 3].push_back(TimeUs(kinds[(i + k) % 3]));
  const Stats raw = Summarise(us[0]);
  const Stats plain = Summarise(us[1]);
  const Stats withMonitor = Summarise(us[2]);
  Report("raw read/write/poll", raw, raw);
  Report("TComPort (printer set-up)", plain, raw);
  Report("TComPort with monitor (journal)", withMonitor, raw);
  // The verdict is only printed; the exit status is 0 either way.
  std::printf("port within 1.5x of raw (median, printer set-up): %s\n",
              plain.median <= 1.5 * raw.median ? "yes" : "NO");
  port.ClosePort();
  monitored.ClosePort();
  ::close(fd);
  return 0;
}
