#pragma once

// The value types of the serial port object: its enumerations, the small sets of events and
// errors, the modem lines, the bit-rate texts and the shapes of its callbacks.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

class TCustomComPort;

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

TBaudRate TextToBaudRate(const std::string& text);
std::string BaudRateToText(TBaudRate rate);
// The bit rate a value names (9600 for br9600); 0 for brCustom, whose rate the port holds.
int32_t BaudRateBitsPerSecond(TBaudRate rate);

using TNotifyEvent = std::function<void(TCustomComPort& sender)>;
using TRxCharEvent = std::function<void(TCustomComPort& sender, int32_t count)>;
using TComSignalEvent = std::function<void(TCustomComPort& sender, bool onOff)>;
using TComErrorEvent = std::function<void(TCustomComPort& sender, TComErrors errors)>;

// Hands a piece of work to the application's main thread (smThreadSync, smWindowSync). It may run
// the work before it returns or later; the monitor waits for it as its sync method requires.
using TMainThreadDispatch = std::function<void(std::function<void()> work)>;
