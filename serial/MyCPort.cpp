#include "serial/MyCPort.h"

#include <algorithm>
#include <cerrno>

#include "platform/SerialBackend.h"
#include "serial/ComThread.h"

TCustomComPort::TCustomComPort()
    : buffer_(std::make_unique<TComBuffer>(*this)),
      parity_(std::make_unique<TComParity>(*this)),
      timeouts_(std::make_unique<TComTimeouts>(*this)),
      flowControl_(std::make_unique<TComFlowControl>(*this)) {}

TCustomComPort::~TCustomComPort() {
  try {
    ClosePort();
  } catch (...) {
    // A destructor must not throw; the device is released by its own destructor.
  }
}

TComPort::~TComPort() {
  try {
    ClosePort();
  } catch (...) {
    // As in the base: a destructor must not throw.
  }
}

// ---------------------------------------------------------------- the drivers' path

void TCustomComPort::OpenPort() {
  if (connected_) return;
  DoBeforeOpen();
  OpenPortDevice();
  connected_ = true;
  ConfigureOpenedDevice();
  AnnounceOpening();
}

void TCustomComPort::ClosePort() {
  if (!connected_) return;
  try {
    DoCTSChange(false);
    DoDSRChange(false);
    DoRLSDChange(false);
    DoBeforeClose();
    AbortPending();
  } catch (...) {
    // Closing goes on whatever the notifications or the abort did.
  }
  StopMonitor();
  ClosePortDevice();
  connected_ = false;
  DoAfterClose();
}

int32_t TCustomComPort::ReceiveBytes(void* buffer, int32_t count) {
  platform::SerialBackend& device = Device(CError_ReadFailed);
  if (count <= 0) return 0;
  if (buffer == nullptr) Fail(CError_ReadFailed, EFAULT);
  int32_t done = 0;
  const int err = device.Read(buffer, count, &done);
  if (err != 0) Fail(CError_ReadFailed, err);
  InputQueueCount();
  return std::clamp(done, 0, count);
}

int32_t TCustomComPort::SendBytes(const void* buffer, int32_t count) {
  platform::SerialBackend& device = Device(CError_WriteFailed);
  if (count <= 0) return 0;
  if (buffer == nullptr) Fail(CError_WriteFailed, EFAULT);
  int32_t done = 0;
  const int err = device.Write(buffer, count, &done);
  if (err != 0) Fail(CError_WriteFailed, err);
  return std::clamp(done, 0, count);
}

void TCustomComPort::PurgeQueues(bool input, bool output) {
  const int err = Device(CError_PurgeFailed).Purge(input, output);
  if (err != 0) Fail(CError_PurgeFailed, err);
}

// ---------------------------------------------------------------- opening and closing steps

// The settings and the monitor. A refusal closes the device again before the failure goes on:
// nobody has been told of the opening yet.
void TCustomComPort::ConfigureOpenedDevice() {
  try {
    ApplyAllSettings();
    if (!events_.Empty()) StartMonitor();
  } catch (...) {
    ClosePortDevice();
    connected_ = false;
    throw;
  }
}

// OnAfterOpen and the modem lines. A failure here (a refused modem query) closes the port again
// with its closing notifications, which balance the opening ones already raised: an OpenPort
// that raises never leaves the port connected, so an owner that reports the failure cannot find
// the port open afterwards.
void TCustomComPort::AnnounceOpening() {
  try {
    DoAfterOpen();
    RaiseOpenSignals();
  } catch (...) {
    try {
      ClosePort();
    } catch (...) {
      // The opening's failure is the one the owner hears of.
    }
    throw;
  }
}

void TCustomComPort::RaiseOpenSignals() {
  DoCTSChange(QueryModemSignals().CTS);
  DoDSRChange(QueryModemSignals().DSR);
  DoRLSDChange(QueryModemSignals().RLSD);
}

void TCustomComPort::OpenPortDevice() {
  std::shared_ptr<platform::SerialBackend> device = platform::MakeSerialBackend();
  const int err = device->Open(port_);
  if (err != 0) Fail(CError_OpenFailed, err);
  device_ = std::move(device);
}

void TCustomComPort::ClosePortDevice() {
  if (!device_) return;
  device_->Close();
  device_.reset();
}

void TCustomComPort::AbortPending() {
  if (device_) device_->AbortPending();
}

// A monitor that cannot arm its wait would sit there seeing nothing: the opening fails instead.
// The lock spans the start: a callback assigned from the monitor's first dispatch then finds the
// monitor in place and re-arms it.
void TCustomComPort::StartMonitor() {
  auto thread = std::make_unique<TComThread>(*this, device_);
  std::lock_guard<std::mutex> lock(callbacksMutex_);
  if (const int err = thread->Start(events_, ListenedEventsLocked()); err != 0)
    Fail(CError_OpenFailed, err);
  eventThread_ = std::move(thread);
}

void TCustomComPort::StopMonitor() {
  if (!eventThread_) return;
  eventThread_->Stop();
  eventThread_.reset();
}

// ---------------------------------------------------------------- handing settings over

void TCustomComPort::ApplyAllSettings() {
  ApplyQueueSizes();
  ApplyLineSettings();
  ApplyTimeoutSettings();
}

void TCustomComPort::ApplyQueueSizes() {
  if (!connected_) return;
  const int err =
      Device(CError_SetupComm).SetQueueSizes(buffer_->InputSize(), buffer_->OutputSize());
  if (err != 0) Fail(CError_SetupComm, err);
}

void TCustomComPort::ApplyLineSettings() {
  if (!connected_) return;
  const int err = Device(CError_CommState).SetLineSettings(DeviceLineSettings(*this));
  if (err != 0) Fail(CError_CommState, err);
}

void TCustomComPort::ApplyTimeoutSettings() {
  if (!connected_) return;
  const int err = Device(CError_Timeouts).SetTimeouts(DeviceTimeouts(*timeouts_));
  if (err != 0) Fail(CError_Timeouts, err);
}

// ---------------------------------------------------------------- settings of the port

void TCustomComPort::SetConnected(bool value) {
  if (value)
    OpenPort();
  else
    ClosePort();
}

void TCustomComPort::SetPort(const std::string& value) {
  if (value == port_) return;
  const bool reopen = connected_;
  if (reopen) ClosePort();
  port_ = value;
  if (reopen) OpenPort();
}

void TCustomComPort::SetSyncMethod(TSyncMethod value) {
  if (value == syncMethod_) return;
  if (connected_) Fail(CError_ConnChangeProp, -1);
  syncMethod_ = value;
}

// ---------------------------------------------------------------- transfers and queries

int32_t TCustomComPort::SendText(const std::string& text) {
  if (text.empty()) return 0;
  // A string longer than one transfer can carry is sent in as many transfers as it needs.
  int32_t total = 0;
  size_t offset = 0;
  while (offset < text.size()) {
    const size_t chunk = std::min<size_t>(text.size() - offset, 0x7FFFFFFF);
    const int32_t sent = SendBytes(text.data() + offset, static_cast<int32_t>(chunk));
    total += sent;
    if (static_cast<size_t>(sent) < chunk) break;
    offset += chunk;
  }
  return total;
}

int32_t TCustomComPort::InputQueueCount() {
  int32_t count = 0;
  uint32_t errors = 0;
  const int err = Device(CError_ClearComm).QueueStatus(&count, &errors);
  if (err != 0) Fail(CError_ClearComm, err);
  return count;
}

TModemSignals TCustomComPort::QueryModemSignals() {
  platform::SerialModemSignals s;
  const int err = Device(CError_ModemStatus).ModemStatus(&s);
  if (err != 0) Fail(CError_ModemStatus, err);
  return TModemSignals{s.cts, s.dsr, s.ring, s.rlsd};
}

platform::SerialBackend& TCustomComPort::Device(int32_t errorCode) {
  if (!device_) Fail(errorCode, EBADF);
  return *device_;
}

void TCustomComPort::Fail(int32_t errorCode, int systemError) {
  throw EComPort(errorCode, systemError);
}
