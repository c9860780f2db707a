#pragma once

// The serial port object shared by the printer driver and the journal link: it opens one COM
// device by name, hands the device its queue sizes, line settings and time-outs, and offers
// blocking reads and writes bounded by those time-outs. While open it can run an event monitor
// thread (TComThread) that reports line events through callbacks.
//
// All operations run on the owner's thread; only the monitor runs on a thread of its own. The
// monitor watches only the events whose callback is set; assigning or clearing one of those
// callbacks while the port is open re-arms it at once. The callbacks may therefore change while
// the monitor dispatches: they are guarded by a lock of their own, and each is called outside it.
//
// The drivers include this header alone: it brings the value types (ComPortTypes.h), the
// exception (ComPortError.h) and the settings objects (ComPortSettings.h) with it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "serial/ComPortError.h"
#include "serial/ComPortSettings.h"
#include "serial/ComPortTypes.h"

namespace platform {
class SerialBackend;
}

class TComThread;

class TCustomComPort {
 public:
  TCustomComPort();
  virtual ~TCustomComPort();
  TCustomComPort(const TCustomComPort&) = delete;
  TCustomComPort& operator=(const TCustomComPort&) = delete;

  // --- operations ---
  void OpenPort();
  void ClosePort();
  int32_t ReceiveBytes(void* buffer, int32_t count);
  int32_t SendBytes(const void* buffer, int32_t count);
  int32_t SendText(const std::string& text);
  void PurgeQueues(bool input, bool output);
  int32_t InputQueueCount();
  TModemSignals QueryModemSignals();
  TComErrors QueryLineErrors();

  // --- settings ---
  bool Connected() const { return connected_; }
  void SetConnected(bool value);
  TBaudRate BaudRate() const { return baudRate_; }
  void SetBaudRate(TBaudRate value) { SetLineSetting(baudRate_, value); }
  int32_t CustomBaudRate() const { return customBaudRate_; }
  void SetCustomBaudRate(int32_t value) { SetLineSetting(customBaudRate_, value); }
  const std::string& Port() const { return port_; }
  void SetPort(const std::string& value);
  TStopBits StopBits() const { return stopBits_; }
  void SetStopBits(TStopBits value) { SetLineSetting(stopBits_, value); }
  TDataBits DataBits() const { return dataBits_; }
  void SetDataBits(TDataBits value) { SetLineSetting(dataBits_, value); }
  bool DiscardNull() const { return discardNull_; }
  void SetDiscardNull(bool value) { SetLineSetting(discardNull_, value); }
  char EventChar() const { return eventChar_; }
  void SetEventChar(char value) { SetLineSetting(eventChar_, value); }
  TComEvents Events() const { return events_; }
  void SetEvents(TComEvents value) { events_ = value; }
  TSyncMethod SyncMethod() const { return syncMethod_; }
  void SetSyncMethod(TSyncMethod value);

  TComBuffer& Buffer() { return *buffer_; }
  const TComBuffer& Buffer() const { return *buffer_; }
  TComParity& Parity() { return *parity_; }
  const TComParity& Parity() const { return *parity_; }
  TComTimeouts& Timeouts() { return *timeouts_; }
  const TComTimeouts& Timeouts() const { return *timeouts_; }
  TComFlowControl& FlowControl() { return *flowControl_; }
  const TComFlowControl& FlowControl() const { return *flowControl_; }

  // True while an event monitor thread runs.
  bool EventThreadRunning() const { return eventThread_ != nullptr; }

  // --- callbacks ---
  void SetOnBeforeOpen(TNotifyEvent cb) { onBeforeOpen_ = std::move(cb); }
  void SetOnAfterOpen(TNotifyEvent cb) { onAfterOpen_ = std::move(cb); }
  void SetOnBeforeClose(TNotifyEvent cb) { onBeforeClose_ = std::move(cb); }
  void SetOnAfterClose(TNotifyEvent cb) { onAfterClose_ = std::move(cb); }
  // The callbacks of line events: each assignment re-arms a running monitor.
  void SetOnRxChar(TRxCharEvent cb) { SetEventCallback(onRxChar_, std::move(cb)); }
  void SetOnTxEmpty(TNotifyEvent cb) { SetEventCallback(onTxEmpty_, std::move(cb)); }
  void SetOnBreak(TNotifyEvent cb) { SetEventCallback(onBreak_, std::move(cb)); }
  void SetOnRing(TNotifyEvent cb) { SetEventCallback(onRing_, std::move(cb)); }
  void SetOnRxFlag(TNotifyEvent cb) { SetEventCallback(onRxFlag_, std::move(cb)); }
  void SetOnRx80Full(TNotifyEvent cb) { SetEventCallback(onRx80Full_, std::move(cb)); }
  void SetOnCTSChange(TComSignalEvent cb) { SetEventCallback(onCTSChange_, std::move(cb)); }
  void SetOnDSRChange(TComSignalEvent cb) { SetEventCallback(onDSRChange_, std::move(cb)); }
  void SetOnRLSDChange(TComSignalEvent cb) { SetEventCallback(onRLSDChange_, std::move(cb)); }
  void SetOnError(TComErrorEvent cb) { SetEventCallback(onError_, std::move(cb)); }
  const TNotifyEvent& OnBeforeOpen() const { return onBeforeOpen_; }
  const TNotifyEvent& OnAfterOpen() const { return onAfterOpen_; }
  const TNotifyEvent& OnBeforeClose() const { return onBeforeClose_; }
  const TNotifyEvent& OnAfterClose() const { return onAfterClose_; }
  const TRxCharEvent& OnRxChar() const { return onRxChar_; }
  const TNotifyEvent& OnTxEmpty() const { return onTxEmpty_; }
  const TNotifyEvent& OnBreak() const { return onBreak_; }
  const TNotifyEvent& OnRing() const { return onRing_; }
  const TNotifyEvent& OnRxFlag() const { return onRxFlag_; }
  const TNotifyEvent& OnRx80Full() const { return onRx80Full_; }
  const TComSignalEvent& OnCTSChange() const { return onCTSChange_; }
  const TComSignalEvent& OnDSRChange() const { return onDSRChange_; }
  const TComSignalEvent& OnRLSDChange() const { return onRLSDChange_; }
  const TComErrorEvent& OnError() const { return onError_; }

  // How smThreadSync and smWindowSync reach the main thread. The process-wide hook is installed
  // once by the application's window; a port's own hook, when set, takes precedence. Without any
  // hook the dispatch runs on the monitor thread.
  static void SetDefaultMainThreadDispatch(TMainThreadDispatch dispatch);
  void SetMainThreadDispatch(TMainThreadDispatch dispatch) {
    mainThreadDispatch_ = std::move(dispatch);
  }
  TMainThreadDispatch MainThreadDispatch() const;

 protected:
  virtual void OpenPortDevice();
  virtual void ClosePortDevice();
  virtual void ApplyAllSettings();

  // The notifications (serial/ComPortDispatch.cpp): each calls its callback when one is set.
  virtual void DoAfterClose();
  virtual void DoAfterOpen();
  virtual void DoBeforeClose();
  virtual void DoBeforeOpen();
  virtual void DoRxChar(int32_t count);
  virtual void DoTxEmpty();
  virtual void DoBreak();
  virtual void DoRing();
  virtual void DoRxFlag();
  virtual void DoCTSChange(bool onOff);
  virtual void DoDSRChange(bool onOff);
  virtual void DoError(TComErrors errors);
  virtual void DoRLSDChange(bool onOff);
  virtual void DoRx80Full();

  virtual void ApplyLineSettings();
  virtual void ApplyTimeoutSettings();
  virtual void ApplyQueueSizes();

  // Ends pending transfers at once (inside ClosePort); failures are ignored there.
  void AbortPending();
  // Performs the action of every event of the set, in the fixed dispatch order.
  void DispatchEvents(TComEvents events);
  // Performs the action of one event.
  void DispatchEvent(TComEvent event);

 private:
  friend class TComTimeouts;
  friend class TComFlowControl;
  friend class TComParity;
  friend class TComBuffer;
  friend class TComThread;
  friend class TComThreadBody;

  template <typename T>
  void SetLineSetting(T& field, T value) {
    if (field == value) return;
    field = value;
    ApplyLineSettings();
  }
  template <typename F>
  void SetEventCallback(F& slot, F cb) {
    std::lock_guard<std::mutex> lock(callbacksMutex_);
    slot.swap(cb);  // the old callback ends after the lock is released
    ListenersChangedLocked();
  }
  // A copy of an event callback, taken under the lock, to be called outside it.
  template <typename F>
  F EventCallback(const F& slot) const {
    std::lock_guard<std::mutex> lock(callbacksMutex_);
    return slot;
  }
  // The events whose callback is set (callbacksMutex_ held).
  TComEvents ListenedEventsLocked() const;
  void ListenersChangedLocked();
  void ConfigureOpenedDevice();
  void AnnounceOpening();
  void StartMonitor();
  void StopMonitor();
  void RaiseOpenSignals();
  platform::SerialBackend& Device(int32_t errorCode);
  [[noreturn]] static void Fail(int32_t errorCode, int systemError);

  std::unique_ptr<TComThread> eventThread_;
  std::shared_ptr<platform::SerialBackend> device_;
  bool connected_ = false;
  TBaudRate baudRate_ = br9600;
  int32_t customBaudRate_ = 9600;
  std::string port_ = "COM1";
  TStopBits stopBits_ = sbOneStopBit;
  TDataBits dataBits_ = dbEight;
  bool discardNull_ = false;
  char eventChar_ = 0;
  TComEvents events_ = TComEvents::All();
  std::unique_ptr<TComBuffer> buffer_;
  std::unique_ptr<TComParity> parity_;
  std::unique_ptr<TComTimeouts> timeouts_;
  std::unique_ptr<TComFlowControl> flowControl_;
  TSyncMethod syncMethod_ = smThreadSync;
  TMainThreadDispatch mainThreadDispatch_;

  mutable std::mutex callbacksMutex_;  // the event callbacks below, and re-arming on their change
  TNotifyEvent onBeforeOpen_, onAfterOpen_, onBeforeClose_, onAfterClose_;
  TRxCharEvent onRxChar_;
  TNotifyEvent onTxEmpty_, onBreak_, onRing_, onRxFlag_, onRx80Full_;
  TComSignalEvent onCTSChange_, onDSRChange_, onRLSDChange_;
  TComErrorEvent onError_;
};

// The port with its settings and callbacks published; it adds no behaviour.
class TComPort : public TCustomComPort {
 public:
  TComPort() = default;
  // Closes while the whole object still stands: a monitor dispatching at that moment makes its
  // virtual calls on a complete port, not on one whose destruction has begun.
  ~TComPort() override;
};
