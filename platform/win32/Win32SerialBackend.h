#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/SerialBackend.h"
#include "platform/win32/Win32SerialApi.h"

namespace platform::win32 {

// The device control block and the time-outs as the port's settings ask them.
DCB DcbOf(const SerialLineSettings& settings);
COMMTIMEOUTS CommTimeoutsOf(const SerialTimeouts& timeouts);
// SerialEvent bits <-> EV_ bits; SerialLineError bits from CE_ bits.
DWORD CommMaskOf(uint16_t events);
uint16_t EventsOfCommMask(DWORD mask);
uint32_t LineErrorsOf(DWORD commErrors);

// A COM device opened by "\\.\COMn" in overlapped mode. The time-out rule is the driver's own
// (COMMTIMEOUTS carries the port's five values); each read and write starts an overlapped
// transfer and waits for its completion. The event wait is an overlapped WaitCommEvent beside a
// stop event and a re-arm event. A device that completes that wait at once with no event (Wine's
// emulation does, every time) would make the monitor spin: such a completion, unless a re-arm
// explains it, sends the wait to watch the queue status at a slow pace instead, until it is
// stopped or re-armed.
class Win32SerialBackend : public SerialBackend {
 public:
  // How often the wait looks at the queues when the device does not wait for events itself.
  static constexpr DWORD kQueueWatchMs = 20;

  explicit Win32SerialBackend(std::shared_ptr<Win32SerialApi> api = SystemSerialApi());
  ~Win32SerialBackend() override;

  int Open(const std::string& portName) override;
  void Close() override;
  int SetQueueSizes(int32_t inputSize, int32_t outputSize) override;
  int SetLineSettings(const SerialLineSettings& settings) override;
  int SetTimeouts(const SerialTimeouts& timeouts) override;
  int Read(void* buffer, int32_t count, int32_t* done) override;
  int Write(const void* buffer, int32_t count, int32_t* done) override;
  int Purge(bool input, bool output) override;
  int AbortPending() override;
  int QueueStatus(int32_t* inputCount, uint32_t* lineErrors) override;
  int ModemStatus(SerialModemSignals* signals) override;
  int StartEvents(uint16_t mask) override;
  int SetEventMask(uint16_t mask) override;
  int WaitEvents(uint16_t* events) override;
  void StopEvents() override;
  void EndEvents() override;

  // How often the queue status was looked at by the wait's slow watch (tests).
  int QueueWatches() const { return queueWatches_; }

 private:
  enum WaitOutcome { kCompleted, kStopped, kRearmed, kFailed };

  int Transfer(bool reading, void* buffer, int32_t count, int32_t* done);
  WaitOutcome WaitForCommEvent(DWORD* error);
  WaitOutcome WatchQueues(uint16_t mask, uint16_t* events);
  bool BytesWaiting(uint16_t mask, uint16_t* events);
  int Failure();

  std::shared_ptr<Win32SerialApi> api_;
  HANDLE device_ = INVALID_HANDLE_VALUE;
  std::atomic<int32_t> inputSize_{1024};
  bool returnAtOnce_ = false;  // the time-outs ask reads to return at once (-1, 0, 0)
  // Line errors the queue watch took from the driver: the next QueueStatus reports them.
  std::atomic<uint32_t> watchedErrors_{0};

  std::mutex eventsMutex_;       // the owner's start, re-arm and end of the wait
  HANDLE stopEvent_ = nullptr;   // manual reset: set by StopEvents
  HANDLE rearmEvent_ = nullptr;  // auto reset: set by SetEventMask
  HANDLE waitEvent_ = nullptr;   // the completion signal of the pending WaitCommEvent
  OVERLAPPED waitRecord_{};      // members: a wait that outlives one call still has them
  DWORD waitMask_ = 0;
  std::atomic<uint16_t> eventMask_{0};
  std::atomic<uint64_t> rearms_{0};
  std::atomic<bool> stopped_{false};
  std::atomic<bool> armed_{false};
  std::atomic<bool> recheckWaiting_{false};  // report bytes already waiting once
  DWORD watchedInQueue_ = 0;                 // the queue watch's last look
  DWORD watchedOutQueue_ = 0;
  std::atomic<int> queueWatches_{0};
};

}  // namespace platform::win32
