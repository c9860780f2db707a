/*
 * Holds the four groups of port settings (timeouts, flow control, parity, driver queue sizes) as
 * objects bound for life to one TCustomComPort. Each setter goes through a private Set. In the
 * parity and flow-control classes, that Set stores the value and calls Changed only when the value
 * differs, so writing an equal value again hands nothing over. The two free functions at the end
 * turn the settings into the device's shapes: line settings from the whole port, timeouts from the
 * timeouts object.
 */
#pragma once

// The four settings objects of the serial port object. The port owns one of each and each holds
// a reference back to it: a value written while the port is open is handed to the device at once.

#include <cstdint>

#include "serial/ComPortTypes.h"

namespace platform {
// Only declared here: the two conversion functions return these by value, so their callers need
// the full platform definitions.
struct SerialLineSettings;
struct SerialTimeouts;
}  // namespace platform

// Time-outs in milliseconds; -1 means all bits set.
class TComTimeouts {
 public:
  // Binds the object to its port for good; copying is deleted, so no second settings object can
  // share the same port reference.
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

  // Every settings object hands out its port, so code holding only the settings object can reach
  // the port it configures.
  TCustomComPort& ComPort() const { return port_; }

 private:
  void Set(int32_t& field, int32_t value);

  TCustomComPort& port_;
  // Read as unsigned 32 bits, -1 is 0xFFFFFFFF.
  int32_t readInterval_ = -1;
  int32_t readTotalMultiplier_ = 0;
  int32_t readTotalConstant_ = 0;
  int32_t writeTotalMultiplier_ = 100;
  int32_t writeTotalConstant_ = 1000;
};

// The flow-control preset has no field of its own: FlowControl derives it from the fields below,
// and SetFlowControl rewrites them.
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
  // Comparing first keeps an unchanged value from reaching Changed; storing before calling Changed
  // lets Changed see the new value.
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
  // 17 and 19 are the ASCII DC1 and DC3 codes used as XON and XOFF.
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
  // Every setter of this class goes through this; by the rule above, SetInputSize(1025) stores
  // 1024, while 1024 is kept as it is.
  void Set(int32_t& field, int32_t value);

  TCustomComPort& port_;
  int32_t inputSize_ = 1024;
  int32_t outputSize_ = 1024;
};

// The port's settings as the device takes them.
platform::SerialLineSettings DeviceLineSettings(const TCustomComPort& port);
// Timeouts need only the timeouts object, while line settings are built from the whole port; the
// port's apply steps call these only while connected.
platform::SerialTimeouts DeviceTimeouts(const TComTimeouts& timeouts);
