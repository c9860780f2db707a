/*
 * The setters of the timeouts, flow-control, parity and buffer settings store a value and ask the
 * owning port to apply its settings again. DeviceLineSettings and DeviceTimeouts turn the port's
 * settings into the platform backend's structures.
 */
#include "serial/ComPortSettings.h"

#include "platform/SerialBackend.h"
#include "serial/MyCPort.h"

// An unchanged value skips the reapply.
void TComTimeouts::Set(int32_t& field, int32_t value) {
  if (field == value) return;
  field = value;
  port_.ApplyTimeoutSettings();
}

// RTS handshake with CTS output flow and no XON/XOFF is fcHardware. Any combination not matched
// here, such as RTS handshake together with XON/XOFF input, is fcCustom.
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
      // fcCustom keeps the fields as they are but still applies the line settings again.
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
  // An odd positive size is rounded down to even, so 1025 becomes 1024 and 1 becomes 0. Zero and
  // negative values are kept as given.
  if (value > 0 && value % 2 != 0) --value;
  if (field == value) return;
  field = value;
  port_.ApplyQueueSizes();
}

platform::SerialLineSettings DeviceLineSettings(const TCustomComPort& port) {
  platform::SerialLineSettings s;
  s.baudRate =
      port.BaudRate() == brCustom ? port.CustomBaudRate() : BaudRateBitsPerSecond(port.BaudRate());
  // DataBits counts from 5, so a value of 3 gives 8 data bits.
  s.dataBits = 5 + port.DataBits();
  s.stopBits = port.StopBits();
  const TComParity& parity = port.Parity();
  s.parity = parity.Bits();
  s.parityCheck = parity.Check();
  // The replacement char is sent only when parity checking and replacing are both on; otherwise it
  // is 0.
  s.errorCharOn = parity.Check() && parity.Replace();
  s.errorChar = s.errorCharOn ? parity.ReplaceChar() : 0;
  const TComFlowControl& fc = port.FlowControl();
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
  // Both flow limits are a quarter of the input buffer, so 4096 bytes gives 1024.
  s.xonLim = s.xoffLim = port.Buffer().InputSize() / 4;
  s.discardNull = port.DiscardNull();
  s.eventChar = port.EventChar();
  return s;
}

platform::SerialTimeouts DeviceTimeouts(const TComTimeouts& timeouts) {
  platform::SerialTimeouts t;
  t.readInterval = timeouts.ReadInterval();
  t.readTotalMultiplier = timeouts.ReadTotalMultiplier();
  t.readTotalConstant = timeouts.ReadTotalConstant();
  t.writeTotalMultiplier = timeouts.WriteTotalMultiplier();
  t.writeTotalConstant = timeouts.WriteTotalConstant();
  return t;
}
