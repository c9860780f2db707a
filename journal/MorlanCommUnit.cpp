#include "journal/MorlanCommUnit.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <stdexcept>

#include "journal/LinkCrc.h"
#include "journal/LinkFrame.h"
#include "journal/LinkText.h"
#include "platform/Clock.h"
#include "serial/MyCPort.h"

namespace journal {
namespace {

constexpr char kSync = 0x1B;
constexpr int64_t kBusyTimeoutMs = 60000;
constexpr int kMaxRetryRequests = 5;
// Limits against a device that never stops answering "more is waiting".
constexpr size_t kMaxAnswerBytes = 16u << 20;
constexpr int64_t kUnlockWaitMs = 1000;
constexpr size_t kMaxUnlockAnswer = 4096;

// The read time-outs the link sets: a read of k bytes gives up after 100 + 100 k ms.
constexpr int32_t kReadInterval = 100;
constexpr int32_t kReadMultiplier = 100;
constexpr int32_t kReadConstant = 100;
// A frame that has begun gets twice its line time plus this for the rest of its bytes.
constexpr int64_t kFrameMarginMs = 500;
// The bytes the system's receive buffer of a serial line holds: the link lets at most this many
// gather while it sleeps through a frame.
constexpr size_t kReceiveBufferBytes = 4096;

void Sleep(int64_t ms) {
  platform::CurrentClock().SleepMs(ms);
}

// For one read: its total time-out is the time given, whatever its length; the link's own
// time-outs are back in force afterwards. The read interval stays.
class ReadTimeLimit {
 public:
  ReadTimeLimit(TComTimeouts& timeouts, int64_t ms)
      : timeouts_(timeouts),
        multiplier_(timeouts.ReadTotalMultiplier()),
        constant_(timeouts.ReadTotalConstant()) {
    timeouts_.SetReadTotalMultiplier(0);
    // Never 0: with neither total time-out set, a read would wait without limit.
    timeouts_.SetReadTotalConstant(static_cast<int32_t>(std::clamp<int64_t>(ms, 1, INT32_MAX)));
  }
  ~ReadTimeLimit() {
    try {
      timeouts_.SetReadTotalMultiplier(multiplier_);
      timeouts_.SetReadTotalConstant(constant_);
    } catch (...) {
      // A port that refuses its settings now fails the link's next read or write.
    }
  }
  ReadTimeLimit(const ReadTimeLimit&) = delete;
  ReadTimeLimit& operator=(const ReadTimeLimit&) = delete;

 private:
  TComTimeouts& timeouts_;
  int32_t multiplier_;
  int32_t constant_;
};

struct Speed {
  TBaudRate rate;
  int baud;
};

Speed SpeedOf(int speedIndex) {
  switch (speedIndex) {
    case 0:
      return {br9600, 9600};
    case 1:
      return {br19200, 19200};
    default:
      return {br115200, 115200};
  }
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

TMorlanComm::TMorlanComm() : port_(std::make_unique<TComPort>()) {}

TMorlanComm::~TMorlanComm() {
  Close();
}

void TMorlanComm::AddError(int code, const std::string& detail) {
  std::string line = LinkErrorText(code);
  if (!detail.empty()) line += " " + detail;
  if (!LastErrorText.empty()) LastErrorText += "\r\n";
  LastErrorText += line;
}

// --- opening and closing ---

bool TMorlanComm::Open(int portNumber, int speedIndex) {
  LastErrorText.clear();
  try {
    if (port_->Connected()) port_->ClosePort();
    Speed speed = SpeedOf(speedIndex);
    baud_ = speed.baud;
    port_->SetBaudRate(speed.rate);
    port_->SetDataBits(dbEight);
    port_->SetStopBits(sbOneStopBit);
    port_->Parity().SetBits(prNone);
    port_->SetSyncMethod(smNone);
    TComTimeouts& t = port_->Timeouts();
    t.SetReadInterval(kReadInterval);
    t.SetReadTotalMultiplier(kReadMultiplier);
    t.SetReadTotalConstant(kReadConstant);
    t.SetWriteTotalMultiplier(500);
    t.SetWriteTotalConstant(2000);
    port_->SetPort("COM" + std::to_string(portNumber));
    port_->OpenPort();
    port_->PurgeQueues(true, true);
  } catch (const std::exception& e) {
    AddError(leOpenPort, "[" + port_->Port() + "]\r\n" + e.what());
    // A port that opened but cannot be purged is not reported as usable.
    try {
      port_->ClosePort();
    } catch (...) {
    }
  }
  return port_->Connected();
}

void TMorlanComm::Close() {
  try {
    port_->ClosePort();
  } catch (...) {
  }
}

bool TMorlanComm::Connected() const {
  return port_->Connected();
}

void TMorlanComm::Purge() {
  port_->PurgeQueues(true, true);
}

// --- unlocking ---

bool TMorlanComm::Unlock() {
  try {
    Purge();
    const std::string code = "\r\ntesvuk7a\r\n";
    if (port_->SendText(code) < static_cast<int32_t>(code.size()))
      throw ECmdException(leWrite, "[Unlock]");
    std::string answer;
    ReadUnlockAnswer(answer);
    answer = Upper(answer);
    if (answer.find("UNLOCKED") == std::string::npos && answer.find("ERROR") == std::string::npos)
      throw ECmdException(leInvalidResponse, "[Unlock]");
    Purge();
    return true;
  } catch (const ECmdException& e) {
    AddError(e.Code, e.what());
  } catch (const std::exception& e) {
    AddError(leSystem, e.what());
  }
  return false;
}

// Collects the answer to the access code. At line speed its bytes arrive one by one, so an input
// queue that is momentarily empty does not end an answer that lacks its key word yet: collecting
// ends when the queue is empty and the answer holds UNLOCKED or ERROR, when a read after some
// bytes brings nothing, or after the unlock wait at the latest (also against a device that never
// stops talking).
void TMorlanComm::ReadUnlockAnswer(std::string& answer) {
  // Passed once more than the unlock wait has gone by.
  const platform::Deadline wait(kUnlockWaitMs + 1);
  for (;;) {
    if (!answer.empty() && port_->InputQueueCount() == 0) {
      std::string upper = Upper(answer);
      if (upper.find("UNLOCKED") != std::string::npos || upper.find("ERROR") != std::string::npos)
        return;
    }
    char byte = 0;
    if (port_->ReceiveBytes(&byte, 1) == 1) {
      answer += byte;
      if (answer.size() >= kMaxUnlockAnswer || wait.Passed()) return;
      continue;
    }
    if (!answer.empty()) return;
    if (wait.Passed()) throw ECmdException(leNoResponse, "[Unlock]");
    Sleep(10);
  }
}

// --- frames ---

void TMorlanComm::WritePart(const char* name, const std::string& bytes) {
  int32_t written = port_->SendText(bytes);
  if (written < static_cast<int32_t>(bytes.size()))
    throw ECmdException(leWrite, "[" + std::string(name) + ":" + std::to_string(written) + "/" +
                                     std::to_string(bytes.size()) + "]");
}

void TMorlanComm::SendFrame(char type, const std::string& data) {
  std::string header =
      HexDigits(Sequence, 1) + type + HexDigits(static_cast<unsigned>(data.size()), 4);
  WritePart("sync", std::string(2, kSync));
  WritePart("hdr", header);
  if (!data.empty()) WritePart("data", data);
  WritePart("crc", HexDigits(LinkCrc(header + data), 4));
}

// The line time of `bytes` bytes at the line's speed (8N1: ten bits a byte).
int64_t TMorlanComm::LineMs(size_t bytes, bool roundUp) const {
  const size_t baud = static_cast<size_t>(baud_);
  return static_cast<int64_t>((bytes * 10 * 1000 + (roundUp ? baud - 1 : 0)) / baud);
}

// The limit bounds the wait for a frame to begin. A frame that has begun is read to its end as
// long as its bytes keep coming at about the line's speed, even past the limit, so a late answer
// is not lost; a device that trickles its bytes still cannot hold the link for long.
platform::Deadline TMorlanComm::RestDeadline(const platform::Deadline& limit, size_t bytes) const {
  return platform::Deadline(
      std::max(limit.RemainingMs(), 2 * LineMs(bytes, true) + kFrameMarginMs));
}

// The rest of a frame that has begun, in one wait: the link sleeps while the line brings the
// bytes that are not there yet, then takes them all in one read whose total time-out is what is
// left until the deadline (the line falling silent for the read interval still ends it early).
// Waking for every few bytes as they arrive would cost the machine far more than the read itself.
// The sleep never covers more bytes than the system's receive buffer holds, so that a long frame
// on a line without flow control loses nothing; such a frame takes one wait per buffer-full.
std::string TMorlanComm::ReadFrameBytes(size_t count, const platform::Deadline& deadline) {
  std::string bytes;
  while (bytes.size() < count) {
    const size_t piece = std::min(count - bytes.size(), kReceiveBufferBytes);
    const size_t waiting = static_cast<size_t>(std::max(port_->InputQueueCount(), 0));
    if (waiting < piece) Sleep(std::min(LineMs(piece - waiting, false), deadline.RemainingMs()));
    std::string buffer(piece, '\0');
    int32_t got = 0;
    {
      ReadTimeLimit limit(port_->Timeouts(), deadline.RemainingMs());
      got = port_->ReceiveBytes(buffer.data(), static_cast<int32_t>(piece));
    }
    bytes.append(buffer, 0, static_cast<size_t>(std::max(got, 0)));
    if (static_cast<size_t>(got) < piece || deadline.Passed()) break;
  }
  return bytes;
}

// Skips the sync run (one 0x1B, then every byte below 0x20) and returns the first header byte.
char TMorlanComm::WaitForFrame(const platform::Deadline& limit) {
  char byte = 0;
  for (;;) {
    int32_t got = port_->ReceiveBytes(&byte, 1);
    if (got == 1 && byte == kSync) break;
    if (limit.Passed()) throw ECmdException(leNoResponse, "Timeout! (Wait SYNC)");
    if (got != 1) Sleep(10);
  }
  for (;;) {
    int32_t got = port_->ReceiveBytes(&byte, 1);
    if (got == 1 && static_cast<unsigned char>(byte) >= 0x20) return byte;
    if (limit.Passed()) throw ECmdException(leNoResponse, "Timeout! (Read SYNC)");
    if (got != 1) Sleep(10);
  }
}

// Reads a frame that has begun to its end, or until its bytes stop coming, checking it as it
// grows: first the header, then the data and checksum the header announced, each in one wait.
FrameStatus TMorlanComm::ReadFrame(const platform::Deadline& limit, std::string& frame) {
  frame.assign(1, WaitForFrame(limit));
  FrameStatus status = DecodeFrame(frame);
  platform::Deadline deadline = limit;
  while (status.needed > 0) {
    deadline = RestDeadline(deadline, status.needed);
    std::string more = ReadFrameBytes(status.needed, deadline);
    bool ended = more.size() < status.needed;
    frame += more;
    status = DecodeFrame(frame, ended);
    if (status.traceSize > 0) ReceivedTrace = frame.substr(0, status.traceSize);
  }
  return status;
}

int TMorlanComm::ReceiveFrame(int64_t limitMs, int& number, char& type, std::string& data) {
  const platform::Deadline limit(limitMs);
  try {
    if (!port_->Connected()) throw ECmdException(lePortNotActive, "[" + port_->Port() + "]");
    std::string frame;
    FrameStatus status = ReadFrame(limit, frame);
    // The decoder's message goes to the line as it is: it may quote received bytes, NUL included.
    if (status.Failed()) return FrameFailed(status.code, status.message, data);
    number = status.number;
    type = status.type;
    data = std::string(FrameData(frame, status));
    return 0;
  } catch (const ECmdException& e) {
    return FrameFailed(e.Code, e.what(), data);
  } catch (const std::exception& e) {
    return FrameFailed(leSystem, e.what(), data);
  }
}

int TMorlanComm::FrameFailed(int code, const std::string& message, std::string& data) {
  data.clear();
  AddError(code, message + " [R]" + ReceivedTrace);
  return code;
}

bool TMorlanComm::ExchangeFrame(char type, const std::string& data, char& answerType,
                                std::string& answerData) {
  LastErrorText.clear();
  // Both limits count from the exchange's start; the busy one is in force once the device has
  // reported itself busy.
  const platform::Deadline normal(ExchangeTimeout);
  const platform::Deadline busy(kBusyTimeoutMs);
  const platform::Deadline* limit = &normal;
  Sequence = Sequence >= 15 ? 1 : static_cast<uint8_t>(Sequence + 1);
  int retryRequests = 0;
  try {
    for (;;) {
      if (!port_->Connected()) throw std::runtime_error(LinkErrorText(lePortNotActive));
      Purge();
      SendFrame(type, data);
      int number = 0;
      char received = 0;
      std::string answer;
      // Each attempt waits only for what is left of the exchange, so the exchange as a whole
      // ends within its limit.
      int result =
          ReceiveFrame(std::max<int64_t>(limit->RemainingMs(), 1), number, received, answer);
      if (result == 0 && number != Sequence && received != 'N') {
        AddError(leWrongFrame,
                 "[R][" + std::to_string(Sequence) + "/" + std::to_string(number) + "]");
      } else if (result == 0 && received >= 'O' && received <= 'S') {
        answerType = received;
        answerData = std::move(answer);
        return true;
      } else if (result == 0 && received == 'L') {
        AddError(leCancelled, answer);
        LastErrorText += " (" + ReceivedTrace + ")";
        return false;
      } else if (result == 0 && received == 'M') {
        Sleep(300);
        limit = &busy;
      } else if (result == 0 && received == 'N') {
        ++retryRequests;
        Sleep(100);
        AddError(leRetryRequest, "[Rtr" + std::to_string(retryRequests) + "]");
        if (retryRequests >= kMaxRetryRequests) return false;
      } else if (result == leSystem || result == lePortNotActive) {
        return false;
      } else {
        Sleep(result == leNoResponse ? 10 : 100);
      }
      if (limit->Passed()) return false;
    }
  } catch (const std::exception& e) {
    AddError(leSystem, "[sdta]" + std::string(e.what()));
    return false;
  }
}

// --- commands ---

bool TMorlanComm::RunCommand(const std::string& commandLine, const std::string& upload,
                             std::string& answer) {
  LastErrorText.clear();
  CommandName = FirstWord(commandLine);
  answer.clear();
  try {
    char type = 0;
    std::string part;
    if (!ExchangeFrame(upload.empty() ? 'S' : 'R', commandLine, type, part))
      throw ECmdException(leCommunication, "Send command Fail");
    if (!upload.empty()) {
      if (type != 'O') throw ECmdException(leInvalidResponse, "Invalid command line ACK.");
      for (size_t pos = 0; pos < upload.size(); pos += kPacketSize) {
        bool last = pos + kPacketSize >= upload.size();
        if (!ExchangeFrame(last ? 'Q' : 'P', upload.substr(pos, kPacketSize), type, part))
          throw ECmdException(leCommunication, "Send packet Fail");
      }
    }
    answer = part;
    while (type != 'S' && type != 'Q') {
      if (!ExchangeFrame('O', "", type, part))
        throw ECmdException(leCommunication, "Read packet Fail");
      answer += part;
      if (answer.size() > kMaxAnswerBytes)
        throw ECmdException(leInvalidResponse, "Answer too long.");
    }
    return true;
  } catch (const ECmdException& e) {
    answer.clear();
    AddError(e.Code, "[CMD:" + CommandName + "]" + e.what());
  } catch (const std::exception& e) {
    answer.clear();
    AddError(leSystem, "[CMD:" + CommandName + "]" + e.what());
  }
  return false;
}

bool TMorlanComm::ExecuteCommand(const std::string& commandLine, std::string& data) {
  std::string answer;
  bool ok = RunCommand(commandLine, data, answer);
  data = std::move(answer);
  return ok;
}

bool TMorlanComm::ExecuteCommand(const std::string& commandLine, std::vector<std::string>& lines) {
  std::string answer;
  bool ok = RunCommand(commandLine, JoinLines(lines), answer);
  lines = SplitLines(answer);
  return ok;
}

bool TMorlanComm::ExecuteCommand(const std::string& command, const std::vector<std::string>& args,
                                 std::vector<std::string>& lines) {
  std::string commandLine = command;
  for (const std::string& arg : args) commandLine += " " + arg;
  return ExecuteCommand(commandLine, lines);
}

}  // namespace journal
