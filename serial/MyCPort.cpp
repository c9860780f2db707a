#include "serial/MyCPort.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <mutex>

#include "platform/SerialBackend.h"
#include "serial/ComThread.h"

namespace {

const char* const kBaudTexts[] = {"Custom", "110",    "300",    "600",   "1200",  "2400",
                                  "4800",   "9600",   "14400",  "19200", "38400", "56000",
                                  "57600",  "115200", "128000", "256000"};
const int32_t kBaudRates[] = {0,     110,   300,   600,   1200,  2400,   4800,   9600,
                              14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string MessageFor(int32_t code, int32_t systemError) {
  std::string text = ComPortErrorText(code);
  if (code == CError_ConnChangeProp) return text;
  return text + " (win error code: " + std::to_string(systemError) + ")";
}

std::mutex& DefaultDispatchMutex() {
  static std::mutex m;
  return m;
}

TMainThreadDispatch& DefaultDispatch() {
  static TMainThreadDispatch dispatch;
  return dispatch;
}

}  // namespace

// ---------------------------------------------------------------- errors and baud texts

std::string ComPortErrorText(int32_t code) {
  switch (code) {
    case CError_OpenFailed:
      return "Unable to open com port";
    case CError_WriteFailed:
      return "WriteFile function failed";
    case CError_ReadFailed:
      return "ReadFile function failed";
    case CError_PurgeFailed:
      return "PurgeComm function failed";
    case CError_CommState:
      return "SetCommState function failed";
    case CError_Timeouts:
      return "SetCommTimeouts failed";
    case CError_SetupComm:
      return "SetupComm function failed";
    case CError_ClearComm:
      return "ClearCommError function failed";
    case CError_ModemStatus:
      return "GetCommModemStatus function failed";
    case CError_ConnChangeProp:
      return "Cannot set property while connected";
    default:
      return "";
  }
}

EComPort::EComPort(int32_t portErrorCode, int32_t systemErrorCode)
    : std::runtime_error(MessageFor(portErrorCode, systemErrorCode)),
      PortErrorCode(portErrorCode),
      SystemErrorCode(portErrorCode == CError_ConnChangeProp ? -1 : systemErrorCode) {}

TBaudRate TextToBaudRate(const std::string& text) {
  const std::string upper = Upper(text);
  for (int i = 0; i <= br256000; ++i) {
    if (upper == Upper(kBaudTexts[i])) return static_cast<TBaudRate>(i);
  }
  return br9600;
}

std::string BaudRateToText(TBaudRate rate) {
  return rate <= br256000 ? kBaudTexts[rate] : kBaudTexts[br9600];
}

// ---------------------------------------------------------------- settings objects

void TComTimeouts::Set(int32_t& field, int32_t value) {
  if (field == value) return;
  field = value;
  port_.ApplyTimeoutSettings();
}

TFlowControl TComFlowControl::FlowControl() const {
  const bool xon = xonXoffIn_ || xonXoffOut_;
  if (controlRTS_ == rtsHandshake && outCTSFlow_ && !xon) return fcHardware;
  if (controlRTS_ == rtsDisable && !outCTSFlow_ && xonXoffIn_ && xonXoffOut_) return fcSoftware;
  if (controlRTS_ == rtsDisable && !outCTSFlow_ && !xon) return fcNone;
  return fcCustom;
}

void TComFlowControl::SetFlowControl(TFlowControl value) {
  switch (value) {
    case fcHardware:
      controlRTS_ = rtsHandshake;
      outCTSFlow_ = true;
      xonXoffIn_ = xonXoffOut_ = false;
      break;
    case fcSoftware:
      controlRTS_ = rtsDisable;
      outCTSFlow_ = false;
      xonXoffIn_ = xonXoffOut_ = true;
      break;
    case fcNone:
      controlRTS_ = rtsDisable;
      outCTSFlow_ = false;
      xonXoffIn_ = xonXoffOut_ = false;
      break;
    case fcCustom:
      break;
  }
  Changed();
}

void TComFlowControl::Changed() {
  port_.ApplyLineSettings();
}

void TComParity::Changed() {
  port_.ApplyLineSettings();
}

void TComBuffer::Set(int32_t& field, int32_t value) {
  if (value > 0 && value % 2 != 0) --value;
  if (field == value) return;
  field = value;
  port_.ApplyQueueSizes();
}

// ---------------------------------------------------------------- the port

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

void TCustomComPort::Fail(int32_t errorCode, int systemError) {
  throw EComPort(errorCode, systemError);
}

platform::SerialBackend& TCustomComPort::Device(int32_t errorCode) {
  if (!device_) Fail(errorCode, EBADF);
  return *device_;
}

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

void TCustomComPort::SetDefaultMainThreadDispatch(TMainThreadDispatch dispatch) {
  std::lock_guard<std::mutex> lock(DefaultDispatchMutex());
  DefaultDispatch() = std::move(dispatch);
}

TMainThreadDispatch TCustomComPort::MainThreadDispatch() const {
  if (mainThreadDispatch_) return mainThreadDispatch_;
  std::lock_guard<std::mutex> lock(DefaultDispatchMutex());
  return DefaultDispatch();
}

void TCustomComPort::OpenPort() {
  if (connected_) return;
  DoBeforeOpen();
  OpenPortDevice();
  connected_ = true;
  try {
    ApplyAllSettings();
  } catch (...) {
    ClosePortDevice();
    connected_ = false;
    throw;
  }
  if (!events_.Empty()) StartMonitor();
  DoAfterOpen();
  RaiseOpenSignals();
}

void TCustomComPort::RaiseOpenSignals() {
  DoCTSChange(QueryModemSignals().CTS);
  DoDSRChange(QueryModemSignals().DSR);
  DoRLSDChange(QueryModemSignals().RLSD);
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
  platform::SerialLineSettings s;
  s.baudRate = baudRate_ == brCustom   ? customBaudRate_
               : baudRate_ <= br256000 ? kBaudRates[baudRate_]
                                       : kBaudRates[br9600];
  s.dataBits = 5 + dataBits_;
  s.stopBits = stopBits_;
  s.parity = parity_->Bits();
  s.parityCheck = parity_->Check();
  s.errorCharOn = parity_->Check() && parity_->Replace();
  s.errorChar = s.errorCharOn ? parity_->ReplaceChar() : 0;
  const TComFlowControl& fc = *flowControl_;
  s.outCtsFlow = fc.OutCTSFlow();
  s.outDsrFlow = fc.OutDSRFlow();
  s.dtrControl = fc.ControlDTR();
  s.rtsControl = fc.ControlRTS();
  s.dsrSensitivity = fc.DSRSensitivity();
  s.txContinueOnXoff = fc.TxContinueOnXoff();
  s.xonXoffOut = fc.XonXoffOut();
  s.xonXoffIn = fc.XonXoffIn();
  s.xonChar = fc.XonChar();
  s.xoffChar = fc.XoffChar();
  s.xonLim = s.xoffLim = buffer_->InputSize() / 4;
  s.discardNull = discardNull_;
  s.eventChar = eventChar_;
  const int err = Device(CError_CommState).SetLineSettings(s);
  if (err != 0) Fail(CError_CommState, err);
}

void TCustomComPort::ApplyTimeoutSettings() {
  if (!connected_) return;
  platform::SerialTimeouts t;
  t.readInterval = timeouts_->ReadInterval();
  t.readTotalMultiplier = timeouts_->ReadTotalMultiplier();
  t.readTotalConstant = timeouts_->ReadTotalConstant();
  t.writeTotalMultiplier = timeouts_->WriteTotalMultiplier();
  t.writeTotalConstant = timeouts_->WriteTotalConstant();
  const int err = Device(CError_Timeouts).SetTimeouts(t);
  if (err != 0) Fail(CError_Timeouts, err);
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

void TCustomComPort::PurgeQueues(bool input, bool output) {
  const int err = Device(CError_PurgeFailed).Purge(input, output);
  if (err != 0) Fail(CError_PurgeFailed, err);
}

void TCustomComPort::AbortPending() {
  if (device_) device_->AbortPending();
}

int32_t TCustomComPort::InputQueueCount() {
  int32_t count = 0;
  uint32_t errors = 0;
  const int err = Device(CError_ClearComm).QueueStatus(&count, &errors);
  if (err != 0) Fail(CError_ClearComm, err);
  return count;
}

TComErrors TCustomComPort::QueryLineErrors() {
  int32_t count = 0;
  uint32_t bits = 0;
  const int err = Device(CError_ClearComm).QueueStatus(&count, &bits);
  if (err != 0) Fail(CError_ClearComm, err);
  TComErrors errors;
  if (bits & platform::kLineFrame) errors.Include(ceFrame);
  if ((bits & platform::kLineParity) && parity_->Check()) errors.Include(ceRxParity);
  if (bits & platform::kLineOverrun) errors.Include(ceOverrun);
  if (bits & platform::kLineBreak) errors.Include(ceBreak);
  if (bits & platform::kLineIO) errors.Include(ceIO);
  if (bits & platform::kLineMode) errors.Include(ceMode);
  if (bits & platform::kLineRxOver) errors.Include(ceRxOver);
  if (bits & platform::kLineTxFull) errors.Include(ceTxFull);
  return errors;
}

TModemSignals TCustomComPort::QueryModemSignals() {
  platform::SerialModemSignals s;
  const int err = Device(CError_ModemStatus).ModemStatus(&s);
  if (err != 0) Fail(CError_ModemStatus, err);
  return TModemSignals{s.cts, s.dsr, s.ring, s.rlsd};
}

// ---------------------------------------------------------------- monitor and dispatch

void TCustomComPort::StartMonitor() {
  eventThread_ = std::make_unique<TComThread>(*this, device_);
  eventThread_->Start(events_);
}

void TCustomComPort::StopMonitor() {
  if (!eventThread_) return;
  eventThread_->Stop();
  eventThread_.reset();
}

void TCustomComPort::DispatchEvents(TComEvents events) {
  for (TComEvent e : kDispatchOrder) {
    if (events.Contains(e)) DispatchEvent(e);
  }
}

void TCustomComPort::DispatchEvent(TComEvent event) {
  switch (event) {
    case evError: {
      const TComErrors errors = QueryLineErrors();
      if (!errors.Empty()) DoError(errors);
      break;
    }
    case evRxChar: {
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

// ---------------------------------------------------------------- notifications

void TCustomComPort::DoAfterClose() {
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
void TCustomComPort::DoRxChar(int32_t count) {
  if (onRxChar_) onRxChar_(*this, count);
}
void TCustomComPort::DoTxEmpty() {
  if (onTxEmpty_) onTxEmpty_(*this);
}
void TCustomComPort::DoBreak() {
  if (onBreak_) onBreak_(*this);
}
void TCustomComPort::DoRing() {
  if (onRing_) onRing_(*this);
}
void TCustomComPort::DoRxFlag() {
  if (onRxFlag_) onRxFlag_(*this);
}
void TCustomComPort::DoCTSChange(bool onOff) {
  if (onCTSChange_) onCTSChange_(*this, onOff);
}
void TCustomComPort::DoDSRChange(bool onOff) {
  if (onDSRChange_) onDSRChange_(*this, onOff);
}
void TCustomComPort::DoError(TComErrors errors) {
  if (onError_) onError_(*this, errors);
}
void TCustomComPort::DoRLSDChange(bool onOff) {
  if (onRLSDChange_) onRLSDChange_(*this, onOff);
}
void TCustomComPort::DoRx80Full() {
  if (onRx80Full_) onRx80Full_(*this);
}
