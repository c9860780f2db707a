#include "journal/MorlanCommUnit.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "journal/LinkCrc.h"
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

int64_t Now() {
  return platform::CurrentClock().NowMs();
}
void Sleep(int64_t ms) {
  platform::CurrentClock().SleepMs(ms);
}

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
  int64_t start = Now();
  for (;;) {
    if (!answer.empty() && port_->InputQueueCount() == 0) {
      std::string upper = Upper(answer);
      if (upper.find("UNLOCKED") != std::string::npos || upper.find("ERROR") != std::string::npos)
        return;
    }
    char byte = 0;
    if (port_->ReceiveBytes(&byte, 1) == 1) {
      answer += byte;
      if (answer.size() >= kMaxUnlockAnswer || Now() - start > kUnlockWaitMs) return;
      continue;
    }
    if (!answer.empty()) return;
    if (Now() - start > kUnlockWaitMs) throw ECmdException(leNoResponse, "[Unlock]");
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

// A read of k bytes may take 100 + 100 k ms under the link's time-outs, so long reads go in pieces
// small enough to end by the deadline. A piece that comes back short means the line fell silent.
std::string TMorlanComm::ReadBytes(size_t count, int64_t deadlineMs) {
  std::string bytes;
  while (bytes.size() < count) {
    int64_t left = deadlineMs - Now();
    size_t piece =
        static_cast<size_t>(std::max<int64_t>(1, (left - kReadConstant) / kReadMultiplier));
    piece = std::min(piece, count - bytes.size());
    std::string buffer(piece, '\0');
    int32_t got = port_->ReceiveBytes(buffer.data(), static_cast<int32_t>(piece));
    bytes.append(buffer, 0, static_cast<size_t>(std::max(got, 0)));
    if (static_cast<size_t>(got) < piece || Now() >= deadlineMs) break;
  }
  return bytes;
}

// The limit bounds the wait for a frame to begin. A frame that has begun is read to its end as
// long as its bytes keep coming at about the line's speed, even past the limit, so a late answer
// is not lost; a device that trickles its bytes still cannot hold the link for long.
int64_t TMorlanComm::RestDeadline(int64_t deadlineMs, size_t bytes) const {
  int64_t lineMs = static_cast<int64_t>((bytes * 10 * 1000 + static_cast<size_t>(baud_) - 1) /
                                        static_cast<size_t>(baud_));
  return std::max(deadlineMs, Now() + 2 * lineMs + kFrameMarginMs);
}

int TMorlanComm::ReceiveFrame(int64_t limitMs, int& number, char& type, std::string& data) {
  int64_t start = Now();
  int64_t deadline = start + limitMs;
  try {
    if (!port_->Connected()) throw ECmdException(lePortNotActive, "[" + port_->Port() + "]");
    char byte = 0;
    for (;;) {  // the first sync byte
      int32_t got = port_->ReceiveBytes(&byte, 1);
      if (got == 1 && byte == kSync) break;
      if (Now() - start >= limitMs) throw ECmdException(leNoResponse, "Timeout! (Wait SYNC)");
      if (got != 1) Sleep(10);
    }
    for (;;) {  // the rest of the sync run: every byte below 0x20
      int32_t got = port_->ReceiveBytes(&byte, 1);
      if (got == 1 && static_cast<unsigned char>(byte) >= 0x20) break;
      if (Now() - start >= limitMs) throw ECmdException(leNoResponse, "Timeout! (Read SYNC)");
      if (got != 1) Sleep(10);
    }
    deadline = RestDeadline(deadline, 5);
    std::string header = byte + ReadBytes(5, deadline);
    if (header.size() < 6)
      throw ECmdException(leInvalidResponse,
                          "Timeout (Read HEADER [" + std::to_string(header.size()) + "/6])");
    long frameNumber = ParseHex(header.substr(0, 1));
    char frameType = header[1];
    long length = ParseHex(header.substr(2, 4));
    ReceivedTrace = header;
    if (frameNumber < 0 || frameNumber > 15)
      throw ECmdException(leInvalidResponse, "Invalid FRAME [" + header + "]");
    if (frameType < 'L' || frameType > 'S')
      throw ECmdException(leInvalidResponse, "Invalid TYPE [" + header + "]");
    if (length < 0 || length > 65535)
      throw ECmdException(leInvalidResponse, "Invalid LEN [" + header + "]");
    deadline = RestDeadline(deadline, static_cast<size_t>(length) + 4);
    std::string body = ReadBytes(static_cast<size_t>(length), deadline);
    ReceivedTrace += body;
    if (body.size() < static_cast<size_t>(length))
      throw ECmdException(leInvalidResponse, "Timeout! (Read DATA [" + std::to_string(body.size()) +
                                                 "/" + std::to_string(length) + "])");
    std::string crcText = ReadBytes(4, deadline);
    if (crcText.size() < 4)
      throw ECmdException(leInvalidResponse,
                          "Timeout. (Read CRC [" + std::to_string(crcText.size()) + "/4])");
    long received = std::max(ParseHex(crcText), 0L);
    uint16_t computed = LinkCrc(header + body);
    if (received != computed)
      throw ECmdException(leChecksum, "[" + HexDigits(computed, 4) + "/" + crcText + "]");
    number = static_cast<int>(frameNumber);
    type = frameType;
    data = std::move(body);
    return 0;
  } catch (const ECmdException& e) {
    data.clear();
    AddError(e.Code, std::string(e.what()) + " [R]" + ReceivedTrace);
    return e.Code;
  } catch (const std::exception& e) {
    data.clear();
    AddError(leSystem, std::string(e.what()) + " [R]" + ReceivedTrace);
    return leSystem;
  }
}

bool TMorlanComm::ExchangeFrame(char type, const std::string& data, char& answerType,
                                std::string& answerData) {
  LastErrorText.clear();
  int64_t start = Now();
  int64_t limit = ExchangeTimeout;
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
          ReceiveFrame(std::max<int64_t>(limit - (Now() - start), 1), number, received, answer);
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
        limit = kBusyTimeoutMs;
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
      if (Now() - start >= limit) return false;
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
