/*
 * Provides an in-memory serial line between the host's port objects and simulated device sides.
 * The constructor starts a device thread and installs a backend factory. Every port the process
 * then opens gets a ChoosingBackend, which uses this line for its name and the system port
 * otherwise. Host writes go to fromHost; the thread hands them to each side outside the lock and
 * ticks the sides. Side answers land in toHost, where Read takes them under the host's time-out
 * rule. All parts share one TState and one mutex, whose condition variable wakes readers, event
 * waiters and the thread alike.
 */
#include "app/demo/DemoLine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/Clock.h"

namespace {

using platform::SerialBackend;

int64_t NowMs() {
  return platform::SteadyClock().NowMs();
}

// The sides' tick, as the device on a pseudo-terminal runs it.
constexpr int64_t kTickMs = 2;

}  // namespace

// The line's two queues and the host's event wait, under one lock. The device thread delivers what
// the host wrote to the sides and their answers back; the sides run on that thread only, never
// under the lock.
struct TDemoLine::TState {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::shared_ptr<devsim::SimSide>> sides;
  std::string toHost, fromHost;
  bool open = false;
  bool stop = false;
  platform::SerialTimeouts timeouts;
  uint16_t eventMask = 0;
  uint16_t pendingEvents = 0;
  bool eventsStopped = false;
  std::thread thread;

  // Only events in the armed mask become pending. With only kEvRxChar armed, a kEvTxEmpty signal
  // is dropped.
  void SignalLocked(uint16_t events) {
    pendingEvents |= events & eventMask;
    cv.notify_all();
  }

  void ArmLocked(uint16_t mask) {
    // Arming RxChar while bytes already wait makes it pending at once, so a waiter does not miss
    // answers that arrived before it armed.
    const bool rxNewlyArmed = (mask & platform::kEvRxChar) && !(eventMask & platform::kEvRxChar);
    eventMask = mask;
    // Pending events not in the new mask are forgotten.
    pendingEvents &= mask;
    if (rxNewlyArmed && !toHost.empty()) pendingEvents |= platform::kEvRxChar;
    cv.notify_all();
  }

  void Run();
};

namespace {

// What a side sees of the line: its answers are readable by the host at once.
class SideLine : public devsim::SimLine {
 public:
  explicit SideLine(TDemoLine::TState& state) : state_(state) {}
  void Send(std::string_view bytes) override {
    if (bytes.empty()) return;
    std::lock_guard<std::mutex> lock(state_.m);
    state_.toHost.append(bytes);
    state_.SignalLocked(platform::kEvRxChar);
  }

 private:
  TDemoLine::TState& state_;
};

}  // namespace

// Waits until the next tick is due, host bytes arrive or stop is set, then works with the lock
// released. SideLine::Send takes the same non-recursive mutex, so calling the sides while holding
// it would deadlock.
void TDemoLine::TState::Run() {
  SideLine line(*this);
  int64_t nextTick = NowMs();
  std::unique_lock<std::mutex> lock(m);
  while (!stop) {
    const int64_t wait = std::max<int64_t>(nextTick - NowMs(), 0);
    cv.wait_for(lock, std::chrono::milliseconds(wait),
                [this] { return stop || !fromHost.empty(); });
    if (stop) break;
    // The moved-from string is cleared so the next append starts empty.
    const std::string received = std::move(fromHost);
    fromHost.clear();
    lock.unlock();
    if (!received.empty())
      for (const auto& side : sides) side->OnReceived(received, line);
    // Example: a wait woken by data 1 ms before the tick does not tick, and the next loop waits
    // the remaining 1 ms. After a tick, the next one is due 2 ms later.
    if (NowMs() >= nextTick) {
      nextTick = NowMs() + kTickMs;
      for (const auto& side : sides) side->OnTick(line);
    }
    lock.lock();
  }
}

namespace {

// The host's end of the demo line: the port object reads and writes it as a device, under the same
// time-out rules.
class LineBackend : public SerialBackend {
 public:
  explicit LineBackend(std::shared_ptr<TDemoLine::TState> state) : state_(std::move(state)) {}
  ~LineBackend() override { Close(); }

  int Open(const std::string&) override {
    std::lock_guard<std::mutex> lock(state_->m);
    // Only one port may have the line open at a time; a second Open gets EBUSY until the first
    // closes.
    if (state_->open) return EBUSY;
    state_->open = opened_ = true;
    state_->eventsStopped = false;
    // A fresh open starts with no armed or pending events.
    state_->pendingEvents = state_->eventMask = 0;
    return 0;
  }
  void Close() override {
    // Only the backend that opened the line closes it; its destructor calls this too.
    if (!opened_) return;
    std::lock_guard<std::mutex> lock(state_->m);
    state_->open = opened_ = false;
    // Setting eventsStopped wakes a WaitEvents in progress, which then returns ECANCELED.
    state_->eventsStopped = true;
    state_->cv.notify_all();
  }
  int SetQueueSizes(int32_t, int32_t) override { return 0; }
  int SetLineSettings(const platform::SerialLineSettings&) override { return 0; }
  int SetTimeouts(const platform::SerialTimeouts& timeouts) override {
    std::lock_guard<std::mutex> lock(state_->m);
    state_->timeouts = timeouts;
    return 0;
  }
  int Read(void* buffer, int32_t count, int32_t* done) override {
    *done = 0;
    TDemoLine::TState& s = *state_;
    std::unique_lock<std::mutex> lock(s.m);
    // The rule decides from the time-outs how long to wait for the next byte. A WaitMs of 0 ends
    // the read, below 0 waits without limit, and above 0 waits that long.
    platform::SerialReadRule rule(s.timeouts, count, NowMs());
    char* out = static_cast<char*>(buffer);
    while (*done < count) {
      const size_t take = std::min(s.toHost.size(), static_cast<size_t>(count - *done));
      if (take > 0) {
        std::memcpy(out + *done, s.toHost.data(), take);
        s.toHost.erase(0, take);
        *done += static_cast<int32_t>(take);
        rule.BytesArrived(NowMs());
        continue;
      }
      const int64_t wait = rule.WaitMs(NowMs());
      if (wait == 0) break;
      // Any notify wakes the wait, and the loop then checks toHost again.
      if (wait < 0)
        s.cv.wait(lock);
      else
        s.cv.wait_for(lock, std::chrono::milliseconds(wait));
    }
    // Returns 0 also when fewer than count bytes came; done tells how many.
    return 0;
  }
  int Write(const void* buffer, int32_t count, int32_t* done) override {
    std::lock_guard<std::mutex> lock(state_->m);
    state_->fromHost.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
    *done = count;
    // Everything written leaves at once: the output queue is empty again.
    state_->SignalLocked(platform::kEvTxEmpty);
    return 0;
  }
  int Purge(bool input, bool) override {
    std::lock_guard<std::mutex> lock(state_->m);
    // Only bytes waiting for the host are dropped; the output flag is ignored.
    if (input) state_->toHost.clear();
    return 0;
  }
  int AbortPending() override { return 0; }
  int QueueStatus(int32_t* inputCount, uint32_t* lineErrors) override {
    std::lock_guard<std::mutex> lock(state_->m);
    *inputCount = static_cast<int32_t>(state_->toHost.size());
    *lineErrors = 0;
    return 0;
  }
  int ModemStatus(platform::SerialModemSignals* signals) override {
    *signals = platform::SerialModemSignals{};
    return 0;
  }
  int StartEvents(uint16_t mask) override { return SetEventMask(mask); }
  int SetEventMask(uint16_t mask) override {
    std::lock_guard<std::mutex> lock(state_->m);
    state_->ArmLocked(mask);
    return 0;
  }
  int WaitEvents(uint16_t* events) override {
    *events = 0;
    TDemoLine::TState& s = *state_;
    std::unique_lock<std::mutex> lock(s.m);
    // Wakes on a stop or on any pending armed event. All pending events are cleared once they are
    // returned.
    s.cv.wait(lock, [&] { return s.eventsStopped || (s.pendingEvents & s.eventMask) != 0; });
    if (s.eventsStopped) return ECANCELED;
    *events = s.pendingEvents & s.eventMask;
    s.pendingEvents = 0;
    return 0;
  }
  void StopEvents() override {
    std::lock_guard<std::mutex> lock(state_->m);
    state_->eventsStopped = true;
    state_->cv.notify_all();
  }
  void EndEvents() override {}

 private:
  std::shared_ptr<TDemoLine::TState> state_;
  bool opened_ = false;
};

// Chooses on opening: the demo line under its name, the system's port under any other.
class ChoosingBackend : public SerialBackend {
 public:
  ChoosingBackend(std::string lineName, std::shared_ptr<TDemoLine::TState> state)
      : lineName_(std::move(lineName)), state_(std::move(state)) {}

  // Each Open makes a new backend, replacing any earlier one.
  int Open(const std::string& portName) override {
    if (portName == lineName_)
      chosen_ = std::make_unique<LineBackend>(state_);
    else
      chosen_ = platform::MakeSystemSerialBackend();
    return chosen_->Open(portName);
  }
  void Close() override {
    if (chosen_) chosen_->Close();
  }
  int SetQueueSizes(int32_t in, int32_t out) override {
    // Before an Open, every call fails with EBADF, except AbortPending, which gives 0, and
    // WaitEvents, which gives ECANCELED.
    return chosen_ ? chosen_->SetQueueSizes(in, out) : EBADF;
  }
  int SetLineSettings(const platform::SerialLineSettings& s) override {
    return chosen_ ? chosen_->SetLineSettings(s) : EBADF;
  }
  int SetTimeouts(const platform::SerialTimeouts& t) override {
    return chosen_ ? chosen_->SetTimeouts(t) : EBADF;
  }
  int Read(void* buffer, int32_t count, int32_t* done) override {
    *done = 0;
    return chosen_ ? chosen_->Read(buffer, count, done) : EBADF;
  }
  int Write(const void* buffer, int32_t count, int32_t* done) override {
    *done = 0;
    return chosen_ ? chosen_->Write(buffer, count, done) : EBADF;
  }
  int Purge(bool input, bool output) override {
    return chosen_ ? chosen_->Purge(input, output) : EBADF;
  }
  int AbortPending() override { return chosen_ ? chosen_->AbortPending() : 0; }
  // Outputs are zeroed first so they hold defined values when no backend exists.
  int QueueStatus(int32_t* inputCount, uint32_t* lineErrors) override {
    *inputCount = 0;
    *lineErrors = 0;
    return chosen_ ? chosen_->QueueStatus(inputCount, lineErrors) : EBADF;
  }
  int ModemStatus(platform::SerialModemSignals* signals) override {
    *signals = platform::SerialModemSignals{};
    return chosen_ ? chosen_->ModemStatus(signals) : EBADF;
  }
  int StartEvents(uint16_t mask) override { return chosen_ ? chosen_->StartEvents(mask) : EBADF; }
  int SetEventMask(uint16_t mask) override { return chosen_ ? chosen_->SetEventMask(mask) : EBADF; }
  int WaitEvents(uint16_t* events) override {
    *events = 0;
    return chosen_ ? chosen_->WaitEvents(events) : ECANCELED;
  }
  void StopEvents() override {
    if (chosen_) chosen_->StopEvents();
  }
  void EndEvents() override {
    if (chosen_) chosen_->EndEvents();
  }

 private:
  std::string lineName_;
  std::shared_ptr<TDemoLine::TState> state_;
  std::unique_ptr<SerialBackend> chosen_;
};

}  // namespace

TDemoLine::TDemoLine(std::string portName, std::vector<std::shared_ptr<devsim::SimSide>> sides)
    : portName_(std::move(portName)), state_(std::make_shared<TState>()) {
  // The sides are in place before the thread starts, so Run reads them without the lock.
  state_->sides = std::move(sides);
  // The thread gets a raw pointer; the destructor joins the thread before state_ can go.
  state_->thread = std::thread([state = state_.get()] { state->Run(); });
  factory_ =
      std::make_unique<platform::ScopedSerialBackendFactory>([name = portName_, state = state_] {
        return std::make_unique<ChoosingBackend>(name, state);
      });
}

TDemoLine::~TDemoLine() {
  // The factory is removed first so no new port gets this line. Then the thread and any event wait
  // are stopped and the thread is joined.
  factory_.reset();
  {
    std::lock_guard<std::mutex> lock(state_->m);
    state_->stop = true;
    state_->eventsStopped = true;
    state_->cv.notify_all();
  }
  state_->thread.join();
}
