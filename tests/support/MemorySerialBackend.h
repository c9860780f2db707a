#pragma once

// An in-memory serial line for tests: the port object (TComPort) talks to it exactly as to a
// device, and the test plays the far end. Reads apply the same time-out rule as the device back
// end, on platform::CurrentClock(): when nothing (more) arrives they sleep on that clock, so on a
// VirtualClock a 100 ms time-out, or a 60 s one, passes at once.
//
//   platform::VirtualClock clock;
//   platform::ScopedClock useClock(clock);
//   platform::ScopedMemorySerialPorts ports;        // every port opened in this process is a
//   auto line = ports.Line("COM1");                 // memory line now; open "COM1" gets this one
//   line->SetResponder([](platform::MemorySerialLine& l, const std::string& written) {
//     if (written == "\x05") l.Feed("\x06");       // answer each write of the host
//   });
//   line->FeedAfter(250, "late");                   // readable 250 ms (clock time) from now
//   ... a driver owning its own TComPort opens "COM1" and runs ...
//   EXPECT_EQ(line->TakeWritten(), "...");          // everything the host wrote
//   line->Hangup();                                 // far end gone: reads/writes fail (EIO)
//   line->SetFailure(platform::MemoryOp::kLineSettings, EIO);   // a step the device refuses
//   EXPECT_EQ(line->EventWakeups(), 0);             // the monitor's event wait never returned
//
// A name with no line opens with ENOENT; a line is held by one opener at a time (EBUSY).
// The responder runs on the host's writing thread, outside the line's lock; it may call Feed,
// FeedAfter, Hangup and the rest. A far end fed by another thread is noticed as well: on the
// steady clock a waiting read sleeps on a condition variable; on a virtual clock a read that may
// wait without limit does so too.
// The event wait behaves as the device's: an event outside the armed mask is dropped, not kept
// for later, and arming received characters while bytes wait reports them at once.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/SerialBackend.h"

namespace platform {

enum class MemoryOp {
  kQueueSizes,
  kLineSettings,
  kTimeouts,
  kRead,
  kWrite,
  kPurge,
  kQueueStatus,
  kModemStatus
};

class MemorySerialLine {
 public:
  using Responder = std::function<void(MemorySerialLine& line, const std::string& written)>;

  // --- the far end ---
  void Feed(const std::string& bytes);
  void FeedAfter(int64_t delayMs, const std::string& bytes);
  std::string TakeWritten();
  std::string Written() const;
  void SetResponder(Responder responder);
  void Hangup();
  void Reconnect();
  void SetModemSignals(const SerialModemSignals& signals);
  void RaiseLineErrors(uint32_t lineErrorBits);
  // Host writes stop (and time out) once this many written bytes wait untaken; -1: no limit.
  void SetWriteCapacity(int64_t bytes);
  // The operation fails with err from now on; err 0 ends that.
  void SetFailure(MemoryOp op, int err);
  void SetOpenError(int err);

  // --- what the host did ---
  bool Gone() const;
  bool IsOpen() const;
  int OpenCount() const;
  int32_t BytesWaitingForHost() const;
  SerialLineSettings LineSettings() const;
  SerialTimeouts Timeouts() const;
  int32_t InputSize() const;
  int PurgeCount() const;
  // The SerialEvent bits the event wait is armed for.
  uint16_t ArmedEvents() const;
  // How often the event wait returned with events.
  int EventWakeups() const;

 private:
  friend class MemorySerialBackend;

  void MoveDueLocked(int64_t now);
  int64_t NextArrivalLocked() const;
  int FailureLocked(MemoryOp op) const;
  void WaitLocked(std::unique_lock<std::mutex>& lock, int64_t waitMs);
  void SignalLocked(uint16_t events);
  void ArmLocked(uint16_t mask);

  mutable std::mutex m_;
  std::condition_variable cv_;
  std::string toHost_;
  std::multimap<int64_t, std::string> scheduled_;
  std::string written_;
  Responder responder_;
  bool gone_ = false;
  bool open_ = false;
  int openCount_ = 0;
  int openError_ = 0;
  int purgeCount_ = 0;
  int64_t writeCapacity_ = -1;
  std::map<MemoryOp, int> failures_;
  SerialModemSignals signals_;
  uint32_t lineErrors_ = 0;
  SerialLineSettings settings_;
  SerialTimeouts timeouts_;
  int32_t inputSize_ = 0;
  uint16_t pendingEvents_ = 0;
  uint16_t eventMask_ = 0;
  bool eventsStopped_ = false;
  int eventWakeups_ = 0;
};

// The back end of one opened memory line.
class MemorySerialBackend : public SerialBackend {
 public:
  explicit MemorySerialBackend(
      std::function<std::shared_ptr<MemorySerialLine>(const std::string&)> lookup);
  ~MemorySerialBackend() override;

  int Open(const std::string& portName) override;
  void Close() override;
  int SetQueueSizes(int32_t inputSize, int32_t outputSize) override;
  int SetLineSettings(const SerialLineSettings& settings) override;
  int SetTimeouts(const SerialTimeouts& timeouts) override;
  int Read(void* buffer, int32_t count, int32_t* done) override;
  int Write(const void* buffer, int32_t count, int32_t* done) override;
  int Purge(bool input, bool output) override;
  int AbortPending() override { return 0; }
  int QueueStatus(int32_t* inputCount, uint32_t* lineErrors) override;
  int ModemStatus(SerialModemSignals* signals) override;
  int StartEvents(uint16_t mask) override;
  int SetEventMask(uint16_t mask) override;
  int WaitEvents(uint16_t* events) override;
  void StopEvents() override;
  void EndEvents() override;

 private:
  std::function<std::shared_ptr<MemorySerialLine>(const std::string&)> lookup_;
  std::shared_ptr<MemorySerialLine> line_;
};

// Makes every port opened in this process, while it lives, a memory line of its own set.
class ScopedMemorySerialPorts {
 public:
  ScopedMemorySerialPorts();
  ~ScopedMemorySerialPorts();
  ScopedMemorySerialPorts(const ScopedMemorySerialPorts&) = delete;
  ScopedMemorySerialPorts& operator=(const ScopedMemorySerialPorts&) = delete;

  // The far end of the port name (names compared exactly), created on first use.
  std::shared_ptr<MemorySerialLine> Line(const std::string& portName);

 private:
  struct Lines {
    std::mutex m;
    std::map<std::string, std::shared_ptr<MemorySerialLine>> byName;
  };
  std::shared_ptr<Lines> lines_;
  std::unique_ptr<ScopedSerialBackendFactory> factory_;
};

}  // namespace platform
