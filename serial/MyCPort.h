#pragma once

// The serial port object shared by the printer driver and the journal link: it opens one COM
// device by name, hands the device its queue sizes, line settings and time-outs, and offers
// blocking reads and writes bounded by those time-outs. While open it can run an event monitor
// thread (TComThread) that reports line events through callbacks.
//
// All operations run on the owner's thread; only the monitor runs on a thread of its own.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>

namespace platform {
class SerialBackend;
}

class TCustomComPort;
class TComThread;

enum TBaudRate : uint8_t {
  brCustom,
  br110,
  br300,
  br600,
  br1200,
  br2400,
  br4800,
  br9600,
  br14400,
  br19200,
  br38400,
  br56000,
  br57600,
  br115200,
  br128000,
  br256000
};
enum TDataBits : uint8_t { dbFive, dbSix, dbSeven, dbEight };
enum TStopBits : uint8_t { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
enum TParityBits : uint8_t { prNone, prOdd, prEven, prMark, prSpace };
enum TDTRFlowControl : uint8_t { dtrDisable, dtrEnable, dtrHandshake };
enum TRTSFlowControl : uint8_t { rtsDisable, rtsEnable, rtsHandshake, rtsToggle };
enum TFlowControl : uint8_t { fcHardware, fcSoftware, fcNone, fcCustom };
enum TComEvent : uint8_t {
  evRxChar,
  evTxEmpty,
  evRxFlag,
  evRing,
  evBreak,
  evCTS,
  evDSR,
  evError,
  evRLSD,
  evRx80Full
};
enum TComError : uint8_t {
  ceFrame,
  ceRxParity,
  ceOverrun,
  ceBreak,
  ceIO,
  ceMode,
  ceRxOver,
  ceTxFull
};
enum TSyncMethod : uint8_t { smThreadSync, smWindowSync, smNone };

// A small set of enumeration values, one bit per ordinal, stored in 16 bits.
template <typename E, int N>
class TEnumSet {
 public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> values) {
    for (E v : values) Include(v);
  }
  static constexpr TEnumSet All() { return FromBits(static_cast<uint16_t>((1u << N) - 1)); }
  static constexpr TEnumSet FromBits(uint16_t bits) {
    TEnumSet s;
    s.bits_ = static_cast<uint16_t>(bits & ((1u << N) - 1));
    return s;
  }
  constexpr uint16_t Bits() const { return bits_; }
  constexpr bool Contains(E v) const { return (bits_ >> static_cast<int>(v)) & 1u; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr void Include(E v) {
    bits_ = static_cast<uint16_t>(bits_ | (1u << static_cast<int>(v)));
  }
  constexpr void Exclude(E v) {
    bits_ = static_cast<uint16_t>(bits_ & ~(1u << static_cast<int>(v)));
  }
  friend constexpr bool operator==(TEnumSet a, TEnumSet b) { return a.bits_ == b.bits_; }

 private:
  uint16_t bits_ = 0;
};

using TComEvents = TEnumSet<TComEvent, 10>;
using TComErrors = TEnumSet<TComError, 8>;

// The four modem input lines.
struct TModemSignals {
  bool CTS = false;
  bool DSR = false;
  bool Ring = false;
  bool RLSD = false;
};

// Every failure of the port. Message: the text of the code, then " (win error code: %d)" with the
// operating system's error number (errno on Linux); code 14 has no number (-1) and the bare text.
class EComPort : public std::runtime_error {
 public:
  EComPort(int32_t portErrorCode, int32_t systemErrorCode);
  std::string Message() const { return what(); }

  int32_t PortErrorCode;
  int32_t SystemErrorCode;
};

// The text of an error code ("Unable to open com port" for 1, ...); "" for an unknown code.
std::string ComPortErrorText(int32_t portErrorCode);

// Error codes of EComPort.
enum : int32_t {
  CError_OpenFailed = 1,
  CError_WriteFailed = 2,
  CError_ReadFailed = 3,
  CError_PurgeFailed = 5,
  CError_CommState = 7,
  CError_Timeouts = 8,
  CError_SetupComm = 9,
  CError_ClearComm = 10,
  CError_ModemStatus = 11,
  CError_ConnChangeProp = 14
};

TBaudRate TextToBaudRate(const std::string& text);
std::string BaudRateToText(TBaudRate rate);

using TNotifyEvent = std::function<void(TCustomComPort& sender)>;
using TRxCharEvent = std::function<void(TCustomComPort& sender, int32_t count)>;
using TComSignalEvent = std::function<void(TCustomComPort& sender, bool onOff)>;
using TComErrorEvent = std::function<void(TCustomComPort& sender, TComErrors errors)>;

// Hands a piece of work to the application's main thread (smThreadSync, smWindowSync). It may run
// the work before it returns or later; the monitor waits for it as its sync method requires.
using TMainThreadDispatch = std::function<void(std::function<void()> work)>;

// Time-outs in milliseconds; -1 means all bits set.
class TComTimeouts {
 public:
  explicit TComTimeouts(TCustomComPort& port) : port_(port) {}
  TComTimeouts(const TComTimeouts&) = delete;
  TComTimeouts& operator=(const TComTimeouts&) = delete;

  int32_t ReadInterval() const { return readInterval_; }
  int32_t ReadTotalMultiplier() const { return readTotalMultiplier_; }
  int32_t ReadTotalConstant() const { return readTotalConstant_; }
  int32_t WriteTotalMultiplier() const { return writeTotalMultiplier_; }
  int32_t WriteTotalConstant() const { return writeTotalConstant_; }
  void SetReadInterval(int32_t value) { Set(readInterval_, value); }
  void SetReadTotalMultiplier(int32_t value) { Set(readTotalMultiplier_, value); }
  void SetReadTotalConstant(int32_t value) { Set(readTotalConstant_, value); }
  void SetWriteTotalMultiplier(int32_t value) { Set(writeTotalMultiplier_, value); }
  void SetWriteTotalConstant(int32_t value) { Set(writeTotalConstant_, value); }

  TCustomComPort& ComPort() const { return port_; }

 private:
  void Set(int32_t& field, int32_t value);

  TCustomComPort& port_;
  int32_t readInterval_ = -1;
  int32_t readTotalMultiplier_ = 0;
  int32_t readTotalConstant_ = 0;
  int32_t writeTotalMultiplier_ = 100;
  int32_t writeTotalConstant_ = 1000;
};

class TComFlowControl {
 public:
  explicit TComFlowControl(TCustomComPort& port) : port_(port) {}
  TComFlowControl(const TComFlowControl&) = delete;
  TComFlowControl& operator=(const TComFlowControl&) = delete;

  bool OutCTSFlow() const { return outCTSFlow_; }
  bool OutDSRFlow() const { return outDSRFlow_; }
  TDTRFlowControl ControlDTR() const { return controlDTR_; }
  TRTSFlowControl ControlRTS() const { return controlRTS_; }
  bool XonXoffOut() const { return xonXoffOut_; }
  bool XonXoffIn() const { return xonXoffIn_; }
  bool DSRSensitivity() const { return dsrSensitivity_; }
  bool TxContinueOnXoff() const { return txContinueOnXoff_; }
  char XonChar() const { return xonChar_; }
  char XoffChar() const { return xoffChar_; }
  // Computed from the fields above.
  TFlowControl FlowControl() const;

  void SetOutCTSFlow(bool value) { Set(outCTSFlow_, value); }
  void SetOutDSRFlow(bool value) { Set(outDSRFlow_, value); }
  void SetControlDTR(TDTRFlowControl value) { Set(controlDTR_, value); }
  void SetControlRTS(TRTSFlowControl value) { Set(controlRTS_, value); }
  void SetXonXoffOut(bool value) { Set(xonXoffOut_, value); }
  void SetXonXoffIn(bool value) { Set(xonXoffIn_, value); }
  void SetDSRSensitivity(bool value) { Set(dsrSensitivity_, value); }
  void SetTxContinueOnXoff(bool value) { Set(txContinueOnXoff_, value); }
  void SetXonChar(char value) { Set(xonChar_, value); }
  void SetXoffChar(char value) { Set(xoffChar_, value); }
  // Rewrites the fields of the preset and hands the line settings over, even when unchanged.
  void SetFlowControl(TFlowControl value);

  TCustomComPort& ComPort() const { return port_; }

 private:
  template <typename T>
  void Set(T& field, T value) {
    if (field == value) return;
    field = value;
    Changed();
  }
  void Changed();

  TCustomComPort& port_;
  bool outCTSFlow_ = false;
  bool outDSRFlow_ = false;
  TDTRFlowControl controlDTR_ = dtrDisable;
  TRTSFlowControl controlRTS_ = rtsDisable;
  bool xonXoffOut_ = false;
  bool xonXoffIn_ = false;
  bool dsrSensitivity_ = false;
  bool txContinueOnXoff_ = false;
  char xonChar_ = 17;
  char xoffChar_ = 19;
};

class TComParity {
 public:
  explicit TComParity(TCustomComPort& port) : port_(port) {}
  TComParity(const TComParity&) = delete;
  TComParity& operator=(const TComParity&) = delete;

  TParityBits Bits() const { return bits_; }
  bool Check() const { return check_; }
  bool Replace() const { return replace_; }
  char ReplaceChar() const { return replaceChar_; }
  void SetBits(TParityBits value) { Set(bits_, value); }
  void SetCheck(bool value) { Set(check_, value); }
  void SetReplace(bool value) { Set(replace_, value); }
  void SetReplaceChar(char value) { Set(replaceChar_, value); }

  TCustomComPort& ComPort() const { return port_; }

 private:
  template <typename T>
  void Set(T& field, T value) {
    if (field == value) return;
    field = value;
    Changed();
  }
  void Changed();

  TCustomComPort& port_;
  TParityBits bits_ = prNone;
  bool check_ = false;
  bool replace_ = false;
  char replaceChar_ = 0;
};

// Driver queue sizes in bytes; an odd positive size is stored as the next lower even number.
class TComBuffer {
 public:
  explicit TComBuffer(TCustomComPort& port) : port_(port) {}
  TComBuffer(const TComBuffer&) = delete;
  TComBuffer& operator=(const TComBuffer&) = delete;

  int32_t InputSize() const { return inputSize_; }
  int32_t OutputSize() const { return outputSize_; }
  void SetInputSize(int32_t value) { Set(inputSize_, value); }
  void SetOutputSize(int32_t value) { Set(outputSize_, value); }

  TCustomComPort& ComPort() const { return port_; }

 private:
  void Set(int32_t& field, int32_t value);

  TCustomComPort& port_;
  int32_t inputSize_ = 1024;
  int32_t outputSize_ = 1024;
};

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
  void SetOnRxChar(TRxCharEvent cb) { onRxChar_ = std::move(cb); }
  void SetOnTxEmpty(TNotifyEvent cb) { onTxEmpty_ = std::move(cb); }
  void SetOnBreak(TNotifyEvent cb) { onBreak_ = std::move(cb); }
  void SetOnRing(TNotifyEvent cb) { onRing_ = std::move(cb); }
  void SetOnRxFlag(TNotifyEvent cb) { onRxFlag_ = std::move(cb); }
  void SetOnRx80Full(TNotifyEvent cb) { onRx80Full_ = std::move(cb); }
  void SetOnCTSChange(TComSignalEvent cb) { onCTSChange_ = std::move(cb); }
  void SetOnDSRChange(TComSignalEvent cb) { onDSRChange_ = std::move(cb); }
  void SetOnRLSDChange(TComSignalEvent cb) { onRLSDChange_ = std::move(cb); }
  void SetOnError(TComErrorEvent cb) { onError_ = std::move(cb); }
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

  // The fixed order in which the events of one received set are acted on.
  static constexpr TComEvent kDispatchOrder[] = {evError, evRxChar, evTxEmpty, evBreak, evRing,
                                                 evCTS,   evDSR,    evRxFlag,  evRLSD,  evRx80Full};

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
};
