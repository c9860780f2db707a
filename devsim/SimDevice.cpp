/*
 * Runs the device thread: one loop waits in ppoll on a wake pipe and the master, reads what the
 * host sent into inbox_, hands the bytes whose time has come to every side, runs the ticks and
 * writes due answers. Other threads never touch the queues; they post pacing and vanish requests
 * under mutex_, wake the loop through the pipe and wait on requestDone_ until ApplyRequests has
 * applied them. Sides answer through Line, which only queues into outbox_, so all writes to the
 * master happen in the loop.
 */
#include "devsim/SimDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <stdexcept>

namespace devsim {
namespace {

int64_t NowNs() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

constexpr int64_t kMs = 1000000;

}  // namespace

// What a side sees of the line: its answers join the outgoing queue of the device thread.
class SimDevice::Line : public SimLine {
 public:
  explicit Line(SimDevice& device) : device_(device) {}
  // Only queues the bytes, stamped with the current time so pacing can space them after earlier
  // ones.
  void Send(std::string_view bytes) override { device_.outbox_.Push(bytes, NowNs()); }

 private:
  SimDevice& device_;
};

SimDevice::SimDevice() : SimDevice(Options{}) {}

SimDevice::SimDevice(Options options) : options_(options), line_(std::make_unique<Line>(*this)) {
  int fds[2];
  // The pipe lets other threads break the thread out of ppoll; non-blocking so Wake never blocks
  // and draining stops once it is empty.
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("devsim: pipe failed");
  wakeRead_ = fds[0];
  wakeWrite_ = fds[1];
  // A byte time of 0 means no pacing.
  double byteNs = options_.paced ? ByteNs() : 0;
  inbox_.SetByteNs(byteNs);
  outbox_.SetByteNs(byteNs);
  thread_ = std::thread([this] { Run(); });
}

SimDevice::~SimDevice() {
  // stop_ first, then a wake-up, so the loop leaves ppoll at once; the join comes before the
  // master and the pipe are closed because the thread still uses them.
  stop_ = true;
  Wake();
  if (thread_.joinable()) thread_.join();
  link_.Remove();
  pty_.Close();
  ::close(wakeRead_);
  ::close(wakeWrite_);
}

void SimDevice::AddSide(std::shared_ptr<SimSide> side) {
  std::lock_guard<std::mutex> lock(mutex_);
  sides_.push_back(std::move(side));
}

bool SimDevice::MapPort(const std::string& comName, const std::string& dir) {
  return link_.Create(comName, SlavePath(), dir);
}

std::string SimDevice::MapFreePort(const std::string& dir, int first) {
  return link_.CreateFree(SlavePath(), dir, first);
}

void SimDevice::SetPaced(bool paced) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Applied by the device thread; the caller blocks until pacedRequest_ is back at -1, so this
  // must not be called from a side's callback on that thread.
  pacedRequest_ = paced ? 1 : 0;
  Wake();
  requestDone_.wait(lock, [this] { return pacedRequest_ < 0; });
}

void SimDevice::Vanish() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Blocks until the device thread has closed the pair and set vanished_.
  vanishRequested_ = true;
  Wake();
  requestDone_.wait(lock, [this] { return vanished_.load(); });
}

void SimDevice::Wake() {
  char c = 1;
  // The result is ignored: if the pipe is full, a wake-up is already waiting.
  [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &c, 1);
}

std::vector<std::shared_ptr<SimSide>> SimDevice::Sides() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A copy, so sides are called without holding mutex_ and an AddSide during a callback cannot
  // disturb the iteration.
  return sides_;
}

void SimDevice::ApplyRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (pacedRequest_ >= 0) {
    double byteNs = pacedRequest_ ? ByteNs() : 0;
    inbox_.SetByteNs(byteNs);
    outbox_.SetByteNs(byteNs);
    pacedRequest_ = -1;
  }
  if (vanishRequested_ && !vanished_) {
    pty_.Close();
    vanished_ = true;
  }
  // Notified on every pass; waiters recheck their own predicate.
  requestDone_.notify_all();
}

void SimDevice::Run() {
  // The first tick is due at once.
  nextTickNs_ = NowNs();
  while (!stop_) {
    ApplyRequests();
    int64_t now = NowNs();
    int64_t waitNs = WaitNs(now);
    pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {pty_.MasterFd(), POLLIN, 0}};
    // After vanishing the master is closed, so only the wake pipe is polled.
    int count = vanished_ ? 1 : 2;
    // POLLOUT is asked for only when due bytes wait; otherwise an always-writable master would end
    // every ppoll at once.
    if (!vanished_ && !outbox_.Empty() && outbox_.NextDueNs() <= now) fds[1].events |= POLLOUT;
    timespec ts{static_cast<time_t>(waitNs / 1000000000), static_cast<long>(waitNs % 1000000000)};
    ::ppoll(fds, count, &ts, nullptr);
    if (fds[0].revents & POLLIN) {
      char buf[64];
      // All pending wake bytes are read, so several Wake calls fold into one pass.
      while (::read(wakeRead_, buf, sizeof buf) > 0) {
      }
    }
    if (stop_) break;
    ApplyRequests();
    now = NowNs();
    // Reading, delivering, ticking and then writing lets an unpaced answer produced in this pass
    // go out in the same pass.
    if (!vanished_) ReadFromHost(now);
    DeliverDue(now);
    Tick(now);
    if (!vanished_) WriteDue(NowNs());
  }
}

int64_t SimDevice::WaitNs(int64_t nowNs) const {
  int64_t until = nextTickNs_;
  // Paced bytes are released in small bursts rather than one wake-up per byte; the last byte of
  // what is queued is released on time, so a burst never delays the end of a message.
  int64_t burst = inbox_.ByteNs() > 0 ? static_cast<int64_t>(inbox_.ByteNs() * 8) : 0;
  auto wake = [burst](const PacedQueue& q) {
    return std::min(q.NextDueNs() + burst, q.LastDueNs());
  };
  if (!inbox_.Empty()) until = std::min(until, wake(inbox_));
  if (!outbox_.Empty()) {
    int64_t due = outbox_.NextDueNs();
    // Bytes already due are left to POLLOUT rather than to the timer.
    if (due > nowNs) until = std::min(until, wake(outbox_));
    // Due bytes wait for POLLOUT, but a full line must not stop the ticks for long.
  }
  // Bytes that were paced when pacing was switched off are due at INT64_MIN: no wait at all.
  if (until <= nowNs) return 0;
  // The wait never exceeds 50 ms.
  return std::min<int64_t>(until - nowNs, 50 * kMs);
}

void SimDevice::ReadFromHost(int64_t nowNs) {
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(pty_.MasterFd(), buf, sizeof buf);
    // The non-blocking master reads -1 when it has nothing; 0 and errors also end the loop.
    if (n <= 0) break;
    bytesFromHost_ += static_cast<uint64_t>(n);
    inbox_.Push(std::string_view(buf, static_cast<size_t>(n)), nowNs);
  }
}

void SimDevice::DeliverDue(int64_t nowNs) {
  std::string bytes = inbox_.TakeDue(nowNs);
  if (bytes.empty()) return;
  // Every side gets the same bytes and filters its own frames.
  for (auto& side : Sides()) side->OnReceived(bytes, *line_);
}

void SimDevice::Tick(int64_t nowNs) {
  if (nowNs < nextTickNs_) return;
  // The next tick counts from now, not from the last schedule, so a late pass does not cause a run
  // of catch-up ticks.
  nextTickNs_ = nowNs + options_.tickMs * kMs;
  for (auto& side : Sides()) side->OnTick(*line_);
}

void SimDevice::WriteDue(int64_t nowNs) {
  std::string bytes = outbox_.TakeDue(nowNs);
  size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(pty_.MasterFd(), bytes.data() + written, bytes.size() - written);
    if (n <= 0) break;  // the host's queue is full: the rest waits for POLLOUT
    written += static_cast<size_t>(n);
  }
  bytesToHost_ += written;
  // What the host did not take goes back to the queue to wait for POLLOUT on a later pass.
  outbox_.Unget(std::string_view(bytes).substr(written));
}

}  // namespace devsim
