#include "platform/win32/Win32SerialBackend.h"

#include <algorithm>
#include <cerrno>

#include "platform/PortNames.h"

namespace platform {

std::unique_ptr<SerialBackend> MakeSystemSerialBackend() {
  return std::make_unique<win32::Win32SerialBackend>();
}

namespace win32 {
namespace {

struct EventBit {
  uint16_t event;
  DWORD win;
};
constexpr EventBit kEventBits[] = {
    {kEvRxChar, EV_RXCHAR}, {kEvTxEmpty, EV_TXEMPTY},  {kEvRxFlag, EV_RXFLAG}, {kEvRing, EV_RING},
    {kEvBreak, EV_BREAK},   {kEvCts, EV_CTS},          {kEvDsr, EV_DSR},       {kEvErr, EV_ERR},
    {kEvRlsd, EV_RLSD},     {kEvRx80Full, EV_RX80FULL}};

struct ErrorBit {
  DWORD win;
  uint32_t error;
};
constexpr ErrorBit kErrorBits[] = {{CE_FRAME, kLineFrame},     {CE_RXPARITY, kLineParity},
                                   {CE_OVERRUN, kLineOverrun}, {CE_BREAK, kLineBreak},
                                   {CE_IOE, kLineIO},          {CE_MODE, kLineMode},
                                   {CE_RXOVER, kLineRxOver},   {CE_TXFULL, kLineTxFull}};

WORD Limit(int32_t v) {
  return static_cast<WORD>(std::clamp<int32_t>(v, 0, 0xFFFF));
}

// A received-queue fill of 80 % or more.
bool EightyPercent(DWORD inQueue, int32_t inputSize) {
  return inputSize > 0 && static_cast<int64_t>(inQueue) * 10 >= static_cast<int64_t>(inputSize) * 8;
}

}  // namespace

DCB DcbOf(const SerialLineSettings& s) {
  DCB dcb{};
  dcb.DCBlength = sizeof(DCB);
  dcb.BaudRate = static_cast<DWORD>(s.baudRate);
  dcb.fBinary = TRUE;
  dcb.fParity = s.parityCheck;
  dcb.fOutxCtsFlow = s.outCtsFlow;
  dcb.fOutxDsrFlow = s.outDsrFlow;
  dcb.fDtrControl = static_cast<DWORD>(std::clamp(s.dtrControl, 0, 2));
  dcb.fDsrSensitivity = s.dsrSensitivity;
  dcb.fTXContinueOnXoff = s.txContinueOnXoff;
  dcb.fOutX = s.xonXoffOut;
  dcb.fInX = s.xonXoffIn;
  dcb.fErrorChar = s.errorCharOn;
  dcb.fNull = s.discardNull;
  dcb.fRtsControl = static_cast<DWORD>(std::clamp(s.rtsControl, 0, 3));
  dcb.fAbortOnError = FALSE;  // line errors never abort reads or writes
  dcb.XonLim = Limit(s.xonLim);
  dcb.XoffLim = Limit(s.xoffLim);
  dcb.ByteSize = static_cast<BYTE>(std::clamp(s.dataBits, 5, 8));
  dcb.Parity = static_cast<BYTE>(std::clamp(s.parity, 0, 4));
  dcb.StopBits = static_cast<BYTE>(std::clamp(s.stopBits, 0, 2));
  dcb.XonChar = s.xonChar;
  dcb.XoffChar = s.xoffChar;
  dcb.ErrorChar = s.errorCharOn ? s.errorChar : 0;
  dcb.EvtChar = s.eventChar;
  return dcb;
}

COMMTIMEOUTS CommTimeoutsOf(const SerialTimeouts& t) {
  // -1 passes as all bits set (MAXDWORD), the driver's "no interval" value.
  return COMMTIMEOUTS{static_cast<DWORD>(t.readInterval), static_cast<DWORD>(t.readTotalMultiplier),
                      static_cast<DWORD>(t.readTotalConstant),
                      static_cast<DWORD>(t.writeTotalMultiplier),
                      static_cast<DWORD>(t.writeTotalConstant)};
}

DWORD CommMaskOf(uint16_t events) {
  DWORD mask = 0;
  for (const EventBit& b : kEventBits) {
    if (events & b.event) mask |= b.win;
  }
  return mask;
}

uint16_t EventsOfCommMask(DWORD mask) {
  uint16_t events = 0;
  for (const EventBit& b : kEventBits) {
    if (mask & b.win) events |= b.event;
  }
  return events;
}

uint32_t LineErrorsOf(DWORD commErrors) {
  uint32_t errors = 0;
  for (const ErrorBit& b : kErrorBits) {
    if (commErrors & b.win) errors |= b.error;
  }
  return errors;
}

Win32SerialBackend::Win32SerialBackend(std::shared_ptr<Win32SerialApi> api)
    : api_(std::move(api)) {}

Win32SerialBackend::~Win32SerialBackend() {
  Close();
}

int Win32SerialBackend::Failure() {
  const DWORD error = api_->GetLastError();
  return error != 0 ? static_cast<int>(error) : static_cast<int>(ERROR_GEN_FAILURE);
}

int Win32SerialBackend::Open(const std::string& portName) {
  // Only COMn opens: a path or any other name in its place never reaches CreateFile.
  const std::string path = PortDevicePath(portName);
  if (path.empty()) return ERROR_FILE_NOT_FOUND;
  const HANDLE device = api_->CreateFileA(path.c_str());
  if (device == INVALID_HANDLE_VALUE) return Failure();
  {
    std::lock_guard<std::mutex> lock(eventsMutex_);
    device_ = device;
    stopEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    rearmEvent_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    waitEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (stopEvent_ != nullptr && rearmEvent_ != nullptr && waitEvent_ != nullptr) return 0;
  }
  const int error = static_cast<int>(::GetLastError());
  Close();
  return error;
}

void Win32SerialBackend::Close() {
  std::lock_guard<std::mutex> lock(eventsMutex_);
  if (device_ != INVALID_HANDLE_VALUE) {
    // Closing the device ends whatever is still pending on it.
    api_->CloseHandle(device_);
    device_ = INVALID_HANDLE_VALUE;
  }
  // The wait belongs to one opening: the next one starts with fresh signals and no stop pending.
  for (HANDLE* h : {&stopEvent_, &rearmEvent_, &waitEvent_}) {
    if (*h != nullptr) ::CloseHandle(*h);
    *h = nullptr;
  }
  eventMask_ = 0;
  armed_ = false;
  stopped_ = false;
  recheckWaiting_ = false;
  returnAtOnce_ = false;
}

int Win32SerialBackend::SetQueueSizes(int32_t inputSize, int32_t outputSize) {
  if (device_ == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  if (!api_->SetupComm(device_, static_cast<DWORD>(inputSize), static_cast<DWORD>(outputSize)))
    return Failure();
  inputSize_ = inputSize;
  return 0;
}

int Win32SerialBackend::SetLineSettings(const SerialLineSettings& settings) {
  if (device_ == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  DCB dcb = DcbOf(settings);
  return api_->SetCommState(device_, &dcb) ? 0 : Failure();
}

int Win32SerialBackend::SetTimeouts(const SerialTimeouts& timeouts) {
  if (device_ == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  COMMTIMEOUTS t = CommTimeoutsOf(timeouts);
  if (!api_->SetCommTimeouts(device_, &t)) return Failure();
  returnAtOnce_ = t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 &&
                  t.ReadTotalTimeoutConstant == 0;
  return 0;
}

int Win32SerialBackend::Read(void* buffer, int32_t count, int32_t* done) {
  *done = 0;
  if (device_ == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  // "Return at once with what is waiting" (-1, 0, 0) reads no more than the queue holds: Wine
  // leaves such a read pending on an empty line instead of completing it with nothing.
  if (returnAtOnce_ && count > 0) {
    DWORD errors = 0;
    COMSTAT status{};
    if (!api_->ClearCommError(device_, &errors, &status)) return Failure();
    watchedErrors_ |= LineErrorsOf(errors);
    count = static_cast<int32_t>(std::min<DWORD>(static_cast<DWORD>(count), status.cbInQue));
    if (count == 0) return 0;
  }
  return Transfer(true, buffer, count, done);
}

int Win32SerialBackend::Write(const void* buffer, int32_t count, int32_t* done) {
  return Transfer(false, const_cast<void*>(buffer), count, done);
}

// One overlapped transfer with a completion signal of its own: started, waited for without limit
// (the driver's time-outs end it), and its count fetched. A short count is a time-out, no error.
int Win32SerialBackend::Transfer(bool reading, void* buffer, int32_t count, int32_t* done) {
  *done = 0;
  if (device_ == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  if (count <= 0) return 0;
  OVERLAPPED record{};
  record.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (record.hEvent == nullptr) return static_cast<int>(::GetLastError());
  const DWORD n = static_cast<DWORD>(count);
  const BOOL started = reading ? api_->ReadFile(device_, buffer, n, &record)
                               : api_->WriteFile(device_, buffer, n, &record);
  int error = 0;
  if (!started) {
    error = Failure();
    if (error == ERROR_IO_PENDING) error = 0;
  }
  DWORD transferred = 0;
  if (error == 0) {
    // Completed at once or pending: the count comes from the record either way.
    if (!started && WaitForSingleObject(record.hEvent, INFINITE) != WAIT_OBJECT_0) {
      error = static_cast<int>(::GetLastError());
      // The record must not go while the transfer may still write into it.
      api_->CancelIoEx(device_, &record);
      api_->GetOverlappedResult(device_, &record, &transferred, TRUE);
    } else if (!api_->GetOverlappedResult(device_, &record, &transferred, FALSE)) {
      error = Failure();
      // Wine ends a transfer that ran into its time-out with a timeout status where Windows
      // reports success: either way the short count is the time-out, no error.
      if (error == ERROR_TIMEOUT) error = 0;
    }
  }
  ::CloseHandle(record.hEvent);
  *done = static_cast<int32_t>(std::min<DWORD>(transferred, n));
  return error;
}

int Win32SerialBackend::Purge(bool input, bool output) {
  if (device_ == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  const DWORD flags = (input ? PURGE_RXCLEAR : 0) | (output ? PURGE_TXCLEAR : 0);
  if (flags == 0) return 0;
  return api_->PurgeComm(device_, flags) ? 0 : Failure();
}

int Win32SerialBackend::AbortPending() {
  if (device_ == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  return api_->PurgeComm(device_, PURGE_TXABORT | PURGE_RXABORT) ? 0 : Failure();
}

int Win32SerialBackend::QueueStatus(int32_t* inputCount, uint32_t* lineErrors) {
  *inputCount = 0;
  *lineErrors = 0;
  if (device_ == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  DWORD errors = 0;
  COMSTAT status{};
  if (!api_->ClearCommError(device_, &errors, &status)) return Failure();
  *inputCount = static_cast<int32_t>(std::min<DWORD>(status.cbInQue, 0x7FFFFFFF));
  *lineErrors = LineErrorsOf(errors) | watchedErrors_.exchange(0);
  return 0;
}

int Win32SerialBackend::ModemStatus(SerialModemSignals* signals) {
  *signals = SerialModemSignals{};
  if (device_ == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  DWORD status = 0;
  // A device without modem lines (a pseudo-terminal behind Wine) refuses the query: all lines
  // read as off, which is no failure.
  if (!api_->GetCommModemStatus(device_, &status)) return 0;
  signals->cts = status & MS_CTS_ON;
  signals->dsr = status & MS_DSR_ON;
  signals->ring = status & MS_RING_ON;
  signals->rlsd = status & MS_RLSD_ON;
  return 0;
}

// ---------------------------------------------------------------- the event wait

int Win32SerialBackend::StartEvents(uint16_t mask) {
  std::lock_guard<std::mutex> lock(eventsMutex_);
  if (device_ == INVALID_HANDLE_VALUE || stopEvent_ == nullptr) return ERROR_INVALID_HANDLE;
  if (!api_->SetCommMask(device_, CommMaskOf(mask))) return Failure();
  eventMask_ = mask;
  watchedInQueue_ = 0;
  watchedOutQueue_ = 0;
  recheckWaiting_ = (mask & kEvRxChar) != 0;
  armed_ = true;
  return 0;
}

// Changing the mask completes a pending WaitCommEvent with no event; the re-arm signal tells the
// wait that this completion is no sign of a device that cannot wait.
int Win32SerialBackend::SetEventMask(uint16_t mask) {
  std::lock_guard<std::mutex> lock(eventsMutex_);
  const uint16_t before = eventMask_.exchange(mask);
  if (!armed_ || mask == before) return 0;
  if ((mask & kEvRxChar) && !(before & kEvRxChar)) recheckWaiting_ = true;
  ++rearms_;
  const int error = api_->SetCommMask(device_, CommMaskOf(mask)) ? 0 : Failure();
  SetEvent(rearmEvent_);
  return error;
}

void Win32SerialBackend::StopEvents() {
  stopped_ = true;
  std::lock_guard<std::mutex> lock(eventsMutex_);
  if (stopEvent_ != nullptr) SetEvent(stopEvent_);
}

void Win32SerialBackend::EndEvents() {
  std::lock_guard<std::mutex> lock(eventsMutex_);
  if (armed_ && device_ != INVALID_HANDLE_VALUE) api_->SetCommMask(device_, 0);
  armed_ = false;
}

// Bytes already waiting when received characters became wanted are reported at once, not with
// the next byte.
bool Win32SerialBackend::BytesWaiting(uint16_t mask, uint16_t* events) {
  if (!(mask & kEvRxChar) || !recheckWaiting_.exchange(false)) return false;
  DWORD errors = 0;
  COMSTAT status{};
  if (!api_->ClearCommError(device_, &errors, &status)) return false;
  watchedErrors_ |= LineErrorsOf(errors);
  if (status.cbInQue == 0) return false;
  *events = kEvRxChar;
  if (EightyPercent(status.cbInQue, inputSize_)) *events |= kEvRx80Full;
  *events &= mask;
  return true;
}

Win32SerialBackend::WaitOutcome Win32SerialBackend::WaitForCommEvent(DWORD* error) {
  waitMask_ = 0;
  waitRecord_ = OVERLAPPED{};
  waitRecord_.hEvent = waitEvent_;
  ResetEvent(waitEvent_);
  if (api_->WaitCommEvent(device_, &waitMask_, &waitRecord_)) return kCompleted;
  *error = static_cast<DWORD>(Failure());
  if (*error != ERROR_IO_PENDING) return kFailed;
  const HANDLE signals[] = {stopEvent_, rearmEvent_, waitEvent_};
  const DWORD woke = WaitForMultipleObjects(3, signals, FALSE, INFINITE);
  DWORD ignored = 0;
  if (woke == WAIT_OBJECT_0 + 2) {
    if (api_->GetOverlappedResult(device_, &waitRecord_, &ignored, FALSE)) return kCompleted;
    *error = static_cast<DWORD>(Failure());
    return kFailed;
  }
  // Stopped, re-armed or a failed wait: the pending wait ends before its record is used again.
  if (woke == WAIT_FAILED) *error = ::GetLastError();
  api_->CancelIoEx(device_, &waitRecord_);
  api_->GetOverlappedResult(device_, &waitRecord_, &ignored, TRUE);
  if (woke == WAIT_OBJECT_0) return kStopped;
  return woke == WAIT_OBJECT_0 + 1 ? kRearmed : kFailed;
}

// The slow watch for a device whose event wait does not wait: sleeps kQueueWatchMs (or until
// stopped or re-armed), then reports what the queue status shows changed since its last look.
Win32SerialBackend::WaitOutcome Win32SerialBackend::WatchQueues(uint16_t mask, uint16_t* events) {
  const HANDLE signals[] = {stopEvent_, rearmEvent_};
  const DWORD woke = WaitForMultipleObjects(2, signals, FALSE, kQueueWatchMs);
  if (woke == WAIT_OBJECT_0) return kStopped;
  if (woke == WAIT_OBJECT_0 + 1) return kRearmed;
  ++queueWatches_;
  DWORD errors = 0;
  COMSTAT status{};
  if (!api_->ClearCommError(device_, &errors, &status)) return kCompleted;  // looked again later
  watchedErrors_ |= LineErrorsOf(errors);
  uint16_t bits = 0;
  if (status.cbInQue > watchedInQueue_) {
    bits |= kEvRxChar;
    if (EightyPercent(status.cbInQue, inputSize_) && !EightyPercent(watchedInQueue_, inputSize_))
      bits |= kEvRx80Full;
  }
  if (status.cbOutQue == 0 && watchedOutQueue_ > 0) bits |= kEvTxEmpty;
  if (errors & CE_BREAK) bits |= kEvBreak;
  if (errors & ~static_cast<DWORD>(CE_BREAK)) bits |= kEvErr;
  watchedInQueue_ = status.cbInQue;
  watchedOutQueue_ = status.cbOutQue;
  *events = bits & mask;
  return kCompleted;
}

int Win32SerialBackend::WaitEvents(uint16_t* events) {
  *events = 0;
  for (;;) {
    if (stopped_ || device_ == INVALID_HANDLE_VALUE || stopEvent_ == nullptr) return ECANCELED;
    const uint64_t rearms = rearms_;
    const uint16_t mask = eventMask_;
    if (mask == 0) {
      // Nothing wanted: sleep until stopped or given a mask, however busy the line is.
      const HANDLE signals[] = {stopEvent_, rearmEvent_};
      if (WaitForMultipleObjects(2, signals, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
        return ECANCELED;
      continue;
    }
    if (BytesWaiting(mask, events)) return 0;
    DWORD error = 0;
    switch (WaitForCommEvent(&error)) {
      case kStopped:
        return ECANCELED;
      case kRearmed:
        continue;
      case kFailed:
        return static_cast<int>(error);
      case kCompleted:
        break;
    }
    *events = EventsOfCommMask(waitMask_) & eventMask_;
    if (*events != 0) return 0;
    if (waitMask_ != 0 || rearms != rearms_) continue;
    // Completed with no event and no re-arm to explain it: this device does not wait.
    switch (WatchQueues(mask, events)) {
      case kStopped:
        return ECANCELED;
      case kRearmed:
      case kFailed:
        continue;
      case kCompleted:
        if (*events != 0) return 0;
        continue;
    }
  }
}

}  // namespace win32
}  // namespace platform
