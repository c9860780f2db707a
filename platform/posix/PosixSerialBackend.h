#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "platform/SerialBackend.h"

namespace platform::posix {

// Line-error counters of the device, as the kernel counts them.
struct LineCounters {
  int frame = 0, parity = 0, overrun = 0, brk = 0, bufOverrun = 0;
};

// A tty device opened exclusively (TIOCEXCL and flock), raw, non-blocking; the time-out rule is
// realised with poll on the clock in force, the event wait with edge-triggered epoll and an
// eventfd that stops it. The device's epoll interest follows the event mask, so a line busy with
// bytes nobody watches for does not wake the wait.
class PosixSerialBackend : public SerialBackend {
 public:
  PosixSerialBackend() = default;
  ~PosixSerialBackend() override;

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
  int OpenDevice(const std::string& path);
  void ReleaseEvents();
  int ArmLocked(uint16_t mask);
  void UnwatchDeviceLocked();
  int SetModemLines(const SerialLineSettings& s);
  // Waits up to waitMs (-1: without limit) for the device to become ready for `events`.
  int WaitReady(short events, int64_t waitMs);
  uint16_t DeviceEvents(uint32_t epollEvents);
  bool CountersChanged(LineCounters* seen, bool* breakSeen);

  int fd_ = -1;
  bool isPty_ = false;
  bool hasCounters_ = false;
  bool discardNull_ = false;
  std::atomic<int32_t> inputSize_{1024};  // also read by the event wait
  SerialTimeouts timeouts_;

  std::mutex countersMutex_;
  LineCounters errorsSeen_;  // by QueueStatus
  LineCounters eventsSeen_;  // by the event wait

  // The wait's set-up is changed by the owner's thread (start, re-arm, close) and by the monitor
  // (a hang-up, the end of the wait): eventsMutex_ keeps those changes apart. The wait itself
  // blocks without it.
  std::mutex eventsMutex_;
  int epollFd_ = -1;
  int stopFd_ = -1;
  std::atomic<uint16_t> eventMask_{0};
  std::atomic<bool> stopped_{false};
  bool waitArmed_ = false;       // from StartEvents until the wait ends or the line hangs up
  bool deviceWatched_ = false;   // the device is in the epoll set
  uint32_t deviceInterest_ = 0;  // ... with this interest
};

}  // namespace platform::posix
