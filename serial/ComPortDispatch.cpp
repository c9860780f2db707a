/*
 * Carries the serial port's line events and notifications to its callbacks. DispatchEvents walks a
 * received event set in kComDispatchOrder rather than in bit order, and DispatchEvent asks the
 * device for the details an event needs before calling its Do... notification.
 * ListenedEventsLocked builds the set of events that have a callback, and ListenersChangedLocked
 * passes that set to the monitor thread when there is one. A process-wide default main-thread
 * dispatch, guarded by its own mutex, serves every port that has no hook of its own.
 */
#include "serial/ComPortDispatch.h"

#include <mutex>
#include <utility>

#include "platform/SerialBackend.h"
#include "serial/ComThread.h"
#include "serial/MyCPort.h"

namespace {

// Function-local statics are made on first use, so the default hook and its mutex exist before any
// port calls them.
std::mutex& DefaultDispatchMutex() {
  static std::mutex m;
  return m;
}

TMainThreadDispatch& DefaultDispatch() {
  static TMainThreadDispatch dispatch;
  return dispatch;
}

}  // namespace

// ---------------------------------------------------------------- the main-thread hook

void TCustomComPort::SetDefaultMainThreadDispatch(TMainThreadDispatch dispatch) {
  std::lock_guard<std::mutex> lock(DefaultDispatchMutex());
  DefaultDispatch() = std::move(dispatch);
}

// The port's own hook wins. Otherwise the default is copied under the lock, so a later
// SetDefaultMainThreadDispatch does not change what the caller holds.
TMainThreadDispatch TCustomComPort::MainThreadDispatch() const {
  if (mainThreadDispatch_) return mainThreadDispatch_;
  std::lock_guard<std::mutex> lock(DefaultDispatchMutex());
  return DefaultDispatch();
}

// ---------------------------------------------------------------- who listens

TComEvents TCustomComPort::ListenedEventsLocked() const {
  const std::pair<TComEvent, bool> listened[] = {
      {evRxChar, bool(onRxChar_)},    {evTxEmpty, bool(onTxEmpty_)}, {evRxFlag, bool(onRxFlag_)},
      {evRing, bool(onRing_)},        {evBreak, bool(onBreak_)},     {evCTS, bool(onCTSChange_)},
      {evDSR, bool(onDSRChange_)},    {evError, bool(onError_)},     {evRLSD, bool(onRLSDChange_)},
      {evRx80Full, bool(onRx80Full_)}};
  TComEvents events;
  for (const auto& [event, set] : listened) {
    if (set) events.Include(event);
  }
  return events;
}

void TCustomComPort::ListenersChangedLocked() {
  // Without a monitor thread the changed listener set is not passed on.
  if (eventThread_) eventThread_->Listen(ListenedEventsLocked());
}

// ---------------------------------------------------------------- events

void TCustomComPort::DispatchEvents(TComEvents events) {
  for (TComEvent e : kComDispatchOrder) {
    if (events.Contains(e)) DispatchEvent(e);
  }
}

void TCustomComPort::DispatchEvent(TComEvent event) {
  switch (event) {
    case evError: {
      // An error event whose query finds no error bits calls no callback.
      const TComErrors errors = QueryLineErrors();
      if (!errors.Empty()) DoError(errors);
      break;
    }
    case evRxChar: {
      // A received-char event with nothing waiting in the input queue calls no callback.
      const int32_t n = InputQueueCount();
      if (n > 0) DoRxChar(n);
      break;
    }
    case evTxEmpty:
      DoTxEmpty();
      break;
    case evBreak:
      DoBreak();
      break;
    case evRing:
      DoRing();
      break;
    case evCTS:
      // The modem signals are read at dispatch time, so the callback gets the line's state as it
      // is now.
      DoCTSChange(QueryModemSignals().CTS);
      break;
    case evDSR:
      DoDSRChange(QueryModemSignals().DSR);
      break;
    case evRxFlag:
      DoRxFlag();
      break;
    case evRLSD:
      DoRLSDChange(QueryModemSignals().RLSD);
      break;
    case evRx80Full:
      DoRx80Full();
      break;
  }
}

TComErrors TCustomComPort::QueryLineErrors() {
  int32_t count = 0;
  uint32_t bits = 0;
  // A failing status query goes to Fail with the clear-comm code and the system error.
  const int err = Device(CError_ClearComm).QueueStatus(&count, &bits);
  if (err != 0) Fail(CError_ClearComm, err);
  TComErrors errors;
  if (bits & platform::kLineFrame) errors.Include(ceFrame);
  // A parity error is reported only while parity checking is on.
  if ((bits & platform::kLineParity) && parity_->Check()) errors.Include(ceRxParity);
  if (bits & platform::kLineOverrun) errors.Include(ceOverrun);
  if (bits & platform::kLineBreak) errors.Include(ceBreak);
  if (bits & platform::kLineIO) errors.Include(ceIO);
  if (bits & platform::kLineMode) errors.Include(ceMode);
  if (bits & platform::kLineRxOver) errors.Include(ceRxOver);
  if (bits & platform::kLineTxFull) errors.Include(ceTxFull);
  return errors;
}

// ---------------------------------------------------------------- notifications

void TCustomComPort::DoAfterClose() {
  // The open and close notifications call their field directly, without the copy the line events
  // take.
  if (onAfterClose_) onAfterClose_(*this);
}
void TCustomComPort::DoAfterOpen() {
  if (onAfterOpen_) onAfterOpen_(*this);
}
void TCustomComPort::DoBeforeClose() {
  if (onBeforeClose_) onBeforeClose_(*this);
}
void TCustomComPort::DoBeforeOpen() {
  if (onBeforeOpen_) onBeforeOpen_(*this);
}
// The line-event callbacks may be reassigned while the monitor dispatches: each is called through
// a copy.
void TCustomComPort::DoRxChar(int32_t count) {
  if (const auto cb = EventCallback(onRxChar_)) cb(*this, count);
}
void TCustomComPort::DoTxEmpty() {
  if (const auto cb = EventCallback(onTxEmpty_)) cb(*this);
}
void TCustomComPort::DoBreak() {
  if (const auto cb = EventCallback(onBreak_)) cb(*this);
}
void TCustomComPort::DoRing() {
  if (const auto cb = EventCallback(onRing_)) cb(*this);
}
void TCustomComPort::DoRxFlag() {
  if (const auto cb = EventCallback(onRxFlag_)) cb(*this);
}
void TCustomComPort::DoCTSChange(bool onOff) {
  if (const auto cb = EventCallback(onCTSChange_)) cb(*this, onOff);
}
void TCustomComPort::DoDSRChange(bool onOff) {
  if (const auto cb = EventCallback(onDSRChange_)) cb(*this, onOff);
}
void TCustomComPort::DoError(TComErrors errors) {
  if (const auto cb = EventCallback(onError_)) cb(*this, errors);
}
void TCustomComPort::DoRLSDChange(bool onOff) {
  if (const auto cb = EventCallback(onRLSDChange_)) cb(*this, onOff);
}
void TCustomComPort::DoRx80Full() {
  if (const auto cb = EventCallback(onRx80Full_)) cb(*this);
}
