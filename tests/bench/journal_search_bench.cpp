// Runs the whole receipt search dialogue (open, unlock, pings, info, both SKLEN requests for a
// 300-line receipt) against the simulated device paced at 115200 baud, and prints how its time
// splits into the waits the protocol prescribes, the line time of its bytes, and the rest; and
// what the dialogue costs the machine: CPU time of the process (user + system) and of the link's
// own thread, the reads the link made on its port, and how often the link's thread and the
// port's event monitor woke up.
//
// Reads and monitor wake-ups are counted by a serial back end that wraps the real one and counts
// the calls the port makes on it: every ReceiveBytes of the port is one Read of its back end,
// every pass of the monitor one WaitEvents. The series runs twice: with the port's event monitor
// as the link opens it, and with the port's events switched off, so that the difference shows
// what the monitor costs. The simulated device runs in a child process, so the CPU figures are
// the workstation's alone.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "devsim/JournalSide.h"
#include "devsim/SimDevice.h"
#include "journal/UTarvikDeviceKlUnit.h"
#include "platform/Clock.h"
#include "platform/SerialBackend.h"
#include "serial/MyCPort.h"

namespace {

std::atomic<uint64_t> g_reads{0};
std::atomic<uint64_t> g_monitorWakes{0};

// The real back end, with the port's reads and the monitor's passes counted.
class CountingBackend : public platform::SerialBackend {
 public:
  CountingBackend() : real_(platform::MakePosixSerialBackend()) {}
  int Open(const std::string& name) override { return real_->Open(name); }
  void Close() override { real_->Close(); }
  int SetQueueSizes(int32_t in, int32_t out) override { return real_->SetQueueSizes(in, out); }
  int SetLineSettings(const platform::SerialLineSettings& s) override {
    return real_->SetLineSettings(s);
  }
  int SetTimeouts(const platform::SerialTimeouts& t) override { return real_->SetTimeouts(t); }
  int Read(void* buffer, int32_t count, int32_t* done) override {
    ++g_reads;
    return real_->Read(buffer, count, done);
  }
  int Write(const void* buffer, int32_t count, int32_t* done) override {
    return real_->Write(buffer, count, done);
  }
  int Purge(bool input, bool output) override { return real_->Purge(input, output); }
  int AbortPending() override { return real_->AbortPending(); }
  int QueueStatus(int32_t* count, uint32_t* errors) override {
    return real_->QueueStatus(count, errors);
  }
  int ModemStatus(platform::SerialModemSignals* s) override { return real_->ModemStatus(s); }
  int StartEvents(uint16_t mask) override { return real_->StartEvents(mask); }
  int SetEventMask(uint16_t mask) override { return real_->SetEventMask(mask); }
  int WaitEvents(uint16_t* events) override {
    int err = real_->WaitEvents(events);
    if (err == 0) ++g_monitorWakes;
    return err;
  }
  void StopEvents() override { real_->StopEvents(); }
  void EndEvents() override { real_->EndEvents(); }

 private:
  std::unique_ptr<platform::SerialBackend> real_;
};

struct Usage {
  double cpuMs = 0;  // user + system
  long wakeups = 0;  // voluntary context switches: the thread blocked and was woken again
};

Usage UsageOf(int who) {
  rusage u{};
  getrusage(who, &u);
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return {ms(u.ru_utime) + ms(u.ru_stime), u.ru_nvcsw};
}

std::string Receipt(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%03d ARTICLE %-14d 1.000 x 2.50 = 2.50 B\r\n", i, i * 7);
    text += line;
  }
  return text;
}

// The simulated device in a child process of its own, as a real device is a machine of its own:
// the figures of this process are then the workstation's alone. The child serves the line until
// this process closes its end of the request pipe; asked with one byte, it answers with the
// count of bytes that went over the line so far.
class DeviceProcess {
 public:
  // Forks before this process starts any thread.
  bool Start(const std::string& dir, const std::string& text) {
    int requests[2], answers[2];
    if (::pipe(requests) != 0 || ::pipe(answers) != 0) return false;
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      ::close(requests[1]);
      ::close(answers[0]);
      ::_exit(Serve(dir, text, requests[0], answers[1]));
    }
    ::close(requests[0]);
    ::close(answers[1]);
    requests_ = requests[1];
    answers_ = answers[0];
    return Bytes() != kFailed;
  }
  ~DeviceProcess() {
    if (pid_ <= 0) return;
    ::close(requests_);
    ::close(answers_);
    ::waitpid(pid_, nullptr, 0);
  }
  // Bytes that went over the line so far, both ways; kFailed when the device is not there.
  uint64_t Bytes() {
    uint64_t bytes = kFailed;
    char ask = 'b';
    if (::write(requests_, &ask, 1) != 1) return kFailed;
    if (::read(answers_, &bytes, sizeof bytes) != sizeof bytes) return kFailed;
    return bytes;
  }
  static double ByteNs() { return devsim::PacedQueue::ByteNsAtBaud(115200); }

  static constexpr uint64_t kFailed = ~0ull;

 private:
  static int Serve(const std::string& dir, const std::string& text, int requests, int answers) {
    devsim::SimDevice::Options options;
    options.paced = true;
    devsim::SimDevice device(options);
    auto side = std::make_shared<devsim::JournalSide>();
    side->AddReceipt(125, text, "=\r\n" + text);
    side->SetInfo("MOD", "BENCH");
    side->SetInfo("FMIN", "02000001");
    device.AddSide(side);
    bool mapped = device.MapPort("COM42", dir);
    char ask = 0;
    while (mapped && ::read(requests, &ask, 1) == 1) {
      uint64_t bytes = device.BytesFromHost() + device.BytesToHost();
      if (::write(answers, &bytes, sizeof bytes) != sizeof bytes) break;
    }
    return mapped ? 0 : 1;
  }

  pid_t pid_ = -1;
  int requests_ = -1;
  int answers_ = -1;
};

struct Series {
  double worstRatio = 0;
  double worstCpuMs = 0;
};

// Runs the search `runs` times; returns false when a search fails.
bool RunSeries(DeviceProcess& device, const std::string& text, int runs, bool monitor,
               Series& series) {
  const double pauseMs = 1000;  // the pause between the two receipt requests
  std::printf("%s\n", monitor ? "event monitor running (as the link opens the port):"
                              : "port events off (no event monitor):");
  std::printf(
      "run  total_ms  mandated_ms  line_ms  bytes   ratio  cpu_ms  link_cpu_ms  reads  "
      "link_wakes  monitor_wakes\n");
  for (int run = 1; run <= runs; ++run) {
    uint64_t bytesBefore = device.Bytes();
    uint64_t readsBefore = g_reads, wakesBefore = g_monitorWakes;
    Usage processBefore = UsageOf(RUSAGE_SELF), linkBefore = UsageOf(RUSAGE_THREAD);
    int64_t start = platform::SteadyClock().NowMs();
    journal::TTarvikDeviceKl reader;
    reader.PortNumber = 42;
    if (!monitor) reader.Link().Port().SetEvents(TComEvents());
    bool ok = reader.OpenDevice() && reader.ReadKlenReceipt(125);
    reader.CloseDevice();
    double total = static_cast<double>(platform::SteadyClock().NowMs() - start);
    Usage process = UsageOf(RUSAGE_SELF), link = UsageOf(RUSAGE_THREAD);
    if (!ok || reader.ReceiptData != text) {
      std::fprintf(stderr, "search failed: %s\n", reader.LastErrorText.c_str());
      return false;
    }
    uint64_t bytes = device.Bytes() - bytesBefore;
    double lineMs = static_cast<double>(bytes) * DeviceProcess::ByteNs() / 1e6;
    double ratio = total / (pauseMs + lineMs);
    double cpuMs = process.cpuMs - processBefore.cpuMs;
    series.worstRatio = std::max(series.worstRatio, ratio);
    series.worstCpuMs = std::max(series.worstCpuMs, cpuMs);
    std::printf("%3d  %8.0f  %11.0f  %7.1f  %6llu  %.3f  %6.1f  %11.1f  %5llu  %10ld  %13llu\n",
                run, total, pauseMs, lineMs, static_cast<unsigned long long>(bytes), ratio, cpuMs,
                link.cpuMs - linkBefore.cpuMs,
                static_cast<unsigned long long>(g_reads - readsBefore),
                link.wakeups - linkBefore.wakeups,
                static_cast<unsigned long long>(g_monitorWakes - wakesBefore));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  std::string dir = (std::filesystem::temp_directory_path() / "storno-bench-XXXXXX").string();
  if (!::mkdtemp(dir.data())) return 1;
  std::string text = Receipt(300);
  int status = 1;
  {
    DeviceProcess device;
    if (device.Start(dir, text)) {
      ::setenv("STORNO_PORTS", dir.c_str(), 1);
      platform::ScopedSerialBackendFactory counting(
          [] { return std::make_unique<CountingBackend>(); });
      Series shipped, quiet;
      if (RunSeries(device, text, runs, true, shipped) &&
          RunSeries(device, text, runs, false, quiet)) {
        std::printf("worst ratio %.3f (must stay under 1.1)\n", shipped.worstRatio);
        std::printf(
            "worst CPU of this process %.1f ms with the monitor, %.1f ms without (target: at "
            "most 40 ms)\n",
            shipped.worstCpuMs, quiet.worstCpuMs);
        status = shipped.worstRatio < 1.1 ? 0 : 2;
      }
    }
  }
  std::filesystem::remove_all(dir);
  return status;
}
