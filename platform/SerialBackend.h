#pragma once

// The seam between the serial port object (serial/MyCPort) and the operating system. The port
// holds the behaviour (settings, notifications, error codes); a back end holds the system calls
// for one opened device. Every operation returns 0 on success or an error number (errno on
// POSIX, the GetLastError number on Windows) that the port places in its EComPort.
//
// Back ends: the POSIX one (platform/posix) and the Win32 one (platform/win32) in production,
// tests/support/MemorySerialBackend for tests. A test selects the back end of its process with
// ScopedSerialBackendFactory.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// Line settings as the device takes them.
struct SerialLineSettings {
  int32_t baudRate = 9600;
  int dataBits = 8;  // 5..8
  int stopBits = 0;  // 0: one, 1: one and a half, 2: two
  int parity = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
  bool parityCheck = false;
  bool errorCharOn = false;  // replace bytes received with a parity error by errorChar
  char errorChar = 0;
  bool outCtsFlow = false;
  bool outDsrFlow = false;
  int dtrControl = 0;  // 0 disable, 1 enable, 2 handshake
  int rtsControl = 0;  // 0 disable, 1 enable, 2 handshake, 3 toggle
  bool dsrSensitivity = false;
  bool txContinueOnXoff = false;
  bool xonXoffOut = false;
  bool xonXoffIn = false;
  char xonChar = 17;
  char xoffChar = 19;
  int32_t xonLim = 256;
  int32_t xoffLim = 256;
  bool discardNull = false;
  char eventChar = 0;
};

// The five time-outs in milliseconds; -1 stands for all bits set.
struct SerialTimeouts {
  int32_t readInterval = -1;
  int32_t readTotalMultiplier = 0;
  int32_t readTotalConstant = 0;
  int32_t writeTotalMultiplier = 100;
  int32_t writeTotalConstant = 1000;
};

struct SerialModemSignals {
  bool cts = false;
  bool dsr = false;
  bool ring = false;
  bool rlsd = false;
};

// Line-error bits, one per error kind.
enum SerialLineError : uint32_t {
  kLineFrame = 1u << 0,
  kLineParity = 1u << 1,
  kLineOverrun = 1u << 2,
  kLineBreak = 1u << 3,
  kLineIO = 1u << 4,
  kLineMode = 1u << 5,
  kLineRxOver = 1u << 6,
  kLineTxFull = 1u << 7,
};

// Line-event bits, the same order as the port's TComEvent.
enum SerialEvent : uint16_t {
  kEvRxChar = 1u << 0,
  kEvTxEmpty = 1u << 1,
  kEvRxFlag = 1u << 2,
  kEvRing = 1u << 3,
  kEvBreak = 1u << 4,
  kEvCts = 1u << 5,
  kEvDsr = 1u << 6,
  kEvErr = 1u << 7,
  kEvRlsd = 1u << 8,
  kEvRx80Full = 1u << 9,
};

// What a read or write should do next under the time-out rule.
//   total:    ends when multiplier * count + constant ms have passed since the start (when either
//             value is non-zero; -1 counts as all bits set)
//   interval: once a byte has arrived, ends when more than ReadInterval ms pass without a further
//             byte (when ReadInterval is positive)
//   -1/0/0:   returns at once with what is waiting
//   0/0/0:    waits until all bytes have arrived
class SerialReadRule {
 public:
  SerialReadRule(const SerialTimeouts& t, int32_t count, int64_t startMs);
  // Note that bytes arrived at nowMs.
  void BytesArrived(int64_t nowMs);
  // How long to wait for more: 0 means the read is over, -1 means without limit.
  int64_t WaitMs(int64_t nowMs) const;
  bool ReturnAtOnce() const { return returnAtOnce_; }

 private:
  bool returnAtOnce_ = false;
  bool hasTotal_ = false;
  int64_t totalEnd_ = 0;
  int64_t interval_ = -1;  // -1: no interval limit
  int64_t lastByteMs_ = -1;
};

class SerialWriteRule {
 public:
  SerialWriteRule(const SerialTimeouts& t, int32_t count, int64_t startMs);
  int64_t WaitMs(int64_t nowMs) const;

 private:
  bool hasTotal_ = false;
  int64_t totalEnd_ = 0;
};

// One opened serial device. The port object calls these from its owner's thread; the monitor
// thread calls WaitEvents, QueueStatus and ModemStatus at the same time, so those must be safe
// alongside Read and Write.
class SerialBackend {
 public:
  virtual ~SerialBackend() = default;

  // Opens the device for the port name ("COM1"), exclusively. Returns 0 or the error number.
  virtual int Open(const std::string& portName) = 0;
  // Closes the device; safe to call when not open.
  virtual void Close() = 0;

  virtual int SetQueueSizes(int32_t inputSize, int32_t outputSize) = 0;
  virtual int SetLineSettings(const SerialLineSettings& settings) = 0;
  virtual int SetTimeouts(const SerialTimeouts& timeouts) = 0;

  // Read up to count bytes under the time-out rule; *done receives the count actually read (also
  // on failure). A time-out is no error. A device gone away is an error (EIO).
  virtual int Read(void* buffer, int32_t count, int32_t* done) = 0;
  virtual int Write(const void* buffer, int32_t count, int32_t* done) = 0;

  virtual int Purge(bool input, bool output) = 0;
  // Ends pending transfers at once before closing. Reads and writes run on the owner's thread,
  // which is the thread that closes, so there is nothing pending in the back ends here.
  virtual int AbortPending() = 0;
  // Received bytes waiting, and the line errors since the previous query (SerialLineError bits).
  virtual int QueueStatus(int32_t* inputCount, uint32_t* lineErrors) = 0;
  // A device without modem lines reports all of them off, no error.
  virtual int ModemStatus(SerialModemSignals* signals) = 0;

  // The event monitor: StartEvents arms the wait for the SerialEvent bits of mask; WaitEvents
  // blocks until one of them happens (0, *events set) or StopEvents is called (ECANCELED);
  // StopEvents may be called from any thread and makes every later WaitEvents return ECANCELED.
  // With an empty mask the wait sleeps until it is stopped, however busy the line is.
  // SetEventMask re-arms a started wait for another mask; it may be called from another thread
  // while WaitEvents blocks, which then reports only the new mask's events, received bytes
  // already waiting included. After the wait has ended it only records the mask.
  virtual int StartEvents(uint16_t mask) = 0;
  virtual int SetEventMask(uint16_t mask) = 0;
  virtual int WaitEvents(uint16_t* events) = 0;
  virtual void StopEvents() = 0;
  virtual void EndEvents() = 0;
};

using SerialBackendFactory = std::function<std::unique_ptr<SerialBackend>()>;

// A new back end of the kind in force: the system's own unless a test installed another factory.
std::unique_ptr<SerialBackend> MakeSerialBackend();

// The system's back end (also when a test factory is installed): the POSIX one on Linux, the
// Win32 one (platform/win32) on Windows.
std::unique_ptr<SerialBackend> MakeSystemSerialBackend();

// The POSIX back end (Linux only; also when a test factory is installed).
std::unique_ptr<SerialBackend> MakePosixSerialBackend();

// Installs a back-end factory for the whole process while it lives (tests).
class ScopedSerialBackendFactory {
 public:
  explicit ScopedSerialBackendFactory(SerialBackendFactory factory);
  ~ScopedSerialBackendFactory();
  ScopedSerialBackendFactory(const ScopedSerialBackendFactory&) = delete;
  ScopedSerialBackendFactory& operator=(const ScopedSerialBackendFactory&) = delete;

 private:
  SerialBackendFactory previous_;
};

}  // namespace platform
