#include "serial/ComThread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/SerialBackend.h"
#include "serial/ComPortDispatch.h"
#include "serial/MyCPort.h"

// What the monitor thread and the work it hands to the main thread share. It outlives the port
// object when work handed over is still queued at the main thread: such work then finds
// `cancelled` set and does nothing.
struct TComThread::Shared {
  TCustomComPort* port = nullptr;
  std::shared_ptr<platform::SerialBackend> device;
  std::atomic<uint16_t> lastEvents{0};

  std::mutex m;
  std::condition_variable cv;
  bool cancelled = false;  // StopEvent
  bool running = false;    // handed-over work is running on the main thread
  std::thread::id runner;
  uint64_t started = 0;   // handed-over work items that began
  uint64_t finished = 0;  // ... and ended
  bool failed = false;    // an item raised: the monitor ends
};

namespace {

using Shared = TComThread::Shared;

// Runs one handed-over item on the main thread unless the monitor was stopped meanwhile.
void RunHandedOver(const std::shared_ptr<Shared>& s, const std::function<void()>& work,
                   bool reportFailure) {
  std::unique_lock<std::mutex> lock(s->m);
  if (s->cancelled) return;
  s->running = true;
  s->runner = std::this_thread::get_id();
  ++s->started;
  s->cv.notify_all();
  lock.unlock();
  bool failed = false;
  try {
    work();
  } catch (...) {
    failed = reportFailure;
  }
  lock.lock();
  s->running = false;
  s->failed = s->failed || failed;
  ++s->finished;
  s->cv.notify_all();
}

// Waits until `count` items reached the counter chosen, or the monitor is stopped.
bool WaitHandedOver(Shared& s, uint64_t Shared::*counter, uint64_t count) {
  std::unique_lock<std::mutex> lock(s.m);
  s.cv.wait(lock, [&] { return s.cancelled || s.*counter >= count; });
  return !s.cancelled && !s.failed;
}

}  // namespace

// The port's dispatch is protected; the monitor reaches it through this friend-side helper.
class TComThreadBody {
 public:
  static void Run(const std::shared_ptr<Shared>& s) {
    // Whatever escapes the loop (a failing hand-over hook included) ends the monitor silently;
    // the port stays open and its closing still works.
    try {
      Loop(s);
    } catch (...) {
    }
    // The queues are not purged here: a monitor that ends because its dispatch failed leaves
    // the port open, and the owner's unread bytes must stay where they are. A closing port
    // closes the device right after, which drops them anyway.
    s->device->EndEvents();
  }

 private:
  static void Loop(const std::shared_ptr<Shared>& s) {
    uint64_t handed = 0;
    for (;;) {
      uint16_t bits = 0;
      if (s->device->WaitEvents(&bits) != 0) return;
      const TComEvents events = TComEvents::FromBits(bits);
      s->lastEvents = events.Bits();
      if (events.Empty()) continue;
      if (!Dispatch(s, events, handed)) return;
    }
  }

  static bool Running(Shared& s) {
    std::lock_guard<std::mutex> lock(s.m);
    return !s.cancelled;
  }

  // The events of the set in the fixed order, until the monitor is stopped: a callback that
  // closes (or reopens) the port ends the dispatch of this set there.
  static void DispatchWhileRunning(const std::shared_ptr<Shared>& s, TComEvents events) {
    for (TComEvent e : kComDispatchOrder) {
      if (!events.Contains(e)) continue;
      if (!Running(*s)) return;
      s->port->DispatchEvent(e);
    }
  }

  static bool Dispatch(const std::shared_ptr<Shared>& s, TComEvents events, uint64_t& handed) {
    TCustomComPort& port = *s->port;
    TMainThreadDispatch hand = port.SyncMethod() == smNone ? nullptr : port.MainThreadDispatch();
    if (!hand) {
      try {
        DispatchWhileRunning(s, events);
        return true;
      } catch (...) {
        return false;
      }
    }
    if (port.SyncMethod() == smThreadSync) {
      std::function<void()> work = [s, events] { DispatchWhileRunning(s, events); };
      hand([s, work] { RunHandedOver(s, work, true); });
      return WaitHandedOver(*s, &Shared::finished, ++handed);
    }
    // smWindowSync: one message per event present; the handler releases the monitor at once and
    // acts only while the port is connected. A failure there is the handler's own, not the
    // monitor's.
    for (TComEvent e : kComDispatchOrder) {
      if (!events.Contains(e)) continue;
      std::function<void()> work = [&port, e] {
        if (port.Connected()) port.DispatchEvent(e);
      };
      hand([s, work] { RunHandedOver(s, work, false); });
      if (!WaitHandedOver(*s, &Shared::started, ++handed)) return false;
    }
    return true;
  }
};

TComThread::TComThread(TCustomComPort& owner, std::shared_ptr<platform::SerialBackend> device)
    : shared_(std::make_shared<Shared>()) {
  shared_->port = &owner;
  shared_->device = std::move(device);
}

TComThread::~TComThread() {
  Stop();
}

namespace {

uint16_t Armed(TComEvents events, TComEvents listened) {
  return static_cast<uint16_t>(events.Bits() & listened.Bits());
}

}  // namespace

int TComThread::Start(TComEvents events, TComEvents listened) {
  events_ = events;
  // A wait that could not be armed would block without ever seeing an event: no thread then.
  if (const int err = shared_->device->StartEvents(Armed(events, listened)); err != 0) return err;
  std::shared_ptr<Shared> s = shared_;
  thread_ = std::thread([s] { TComThreadBody::Run(s); });
  return 0;
}

void TComThread::Stop() {
  {
    std::unique_lock<std::mutex> lock(shared_->m);
    shared_->cancelled = true;
    shared_->cv.notify_all();
    // Work handed to another thread may be running right now: let it end first, unless it is
    // this very thread that is closing the port from inside that work.
    shared_->cv.wait(
        lock, [&] { return !shared_->running || shared_->runner == std::this_thread::get_id(); });
  }
  shared_->device->StopEvents();
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) {
    // Closing from inside a dispatch on the monitor thread: the thread ends by itself as soon as
    // the dispatch returns; everything it touches is held by the shared state.
    thread_.detach();
    return;
  }
  thread_.join();
}

// The device keeps its previous arming if it refuses the new one; re-arming an armed wait only
// changes what an existing registration reports, so a refusal is not expected there.
void TComThread::Listen(TComEvents listened) {
  [[maybe_unused]] const int err = shared_->device->SetEventMask(Armed(events_, listened));
}

TComEvents TComThread::LastEvents() const {
  return TComEvents::FromBits(shared_->lastEvents);
}
