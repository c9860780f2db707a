#include "printer/RS232DeviceUnit.h"

#include <random>

#include "platform/Clock.h"
#include "printer/CmdException.h"
#include "printer/ErrorMessages.h"
#include "printer/FrameCodec.h"
#include "serial/MyCPort.h"

namespace printer {
namespace {

int64_t NowMs() {
  return platform::CurrentClock().NowMs();
}
void Pause(int64_t ms) {
  platform::CurrentClock().SleepMs(ms);
}

}  // namespace

TRS32Device::TRS32Device() : ComPort(std::make_unique<TComPort>()) {
  auto seed = static_cast<uint32_t>(NowMs());
  try {
    seed ^= std::random_device{}();
  } catch (...) {
    // No entropy source on this machine: the clock alone seeds the start value.
  }
  std::mt19937 random(seed);
  Sequence = static_cast<uint8_t>(std::uniform_int_distribution<int>(32, 79)(random));
}

TRS32Device::~TRS32Device() {
  Disconnect();
}

std::string TRS32Device::PortName() const {
  return ComPort->Port();
}

void TRS32Device::SetPortName(const std::string& Name) {
  try {
    ComPort->SetPort(Name);
  } catch (const std::exception& e) {
    // An open port is reopened under the new name; if that fails it stays closed.
    LastError = 102;
    LastErrorText =
        "Failed open port " + Name + "/" + BaudRateToText(ComPort->BaudRate()) + " " + e.what();
  }
}

void TRS32Device::SetBaudRate(const std::string& Baud) {
  try {
    ComPort->SetBaudRate(TextToBaudRate(Baud));
  } catch (const std::exception& e) {
    LastError = 102;
    LastErrorText = std::string("Failed to set the baud rate: ") + e.what();
  }
}

void TRS32Device::ClosePortOrThrow() {
  Trace("RS232 DISCONNECT");
  if (ComPort->Connected()) ComPort->ClosePort();
}

void TRS32Device::Disconnect() {
  try {
    ClosePortOrThrow();
  } catch (...) {
    // Closing swallows its own failures; nothing more can be done here.
  }
}

bool TRS32Device::IsConnected() {
  return ComPort->Connected();
}

bool TRS32Device::Connect() {
  try {
    Trace("RS232 CONNECT: " + PortName());
    try {
      ClosePortOrThrow();
    } catch (const std::exception& e) {
      LastError = 102;
      LastErrorText = "Failed to close com port \"" + PortName() + "\": " + e.what();
    }
    ComPort->SetDataBits(dbEight);
    ComPort->SetStopBits(sbOneStopBit);
    ComPort->Parity().SetBits(prNone);
    ComPort->SetSyncMethod(smNone);
    ComPort->FlowControl().SetFlowControl(fcNone);
    ComPort->Timeouts().SetReadInterval(50);
    ComPort->Timeouts().SetReadTotalMultiplier(50);
    ComPort->Timeouts().SetReadTotalConstant(50);
    ComPort->SetEvents(TComEvents{});
    ComPort->OpenPort();
    return ComPort->Connected();
  } catch (const std::exception& e) {
    LastErrorText = "Failed open port " + PortName() + "/" + BaudRateToText(ComPort->BaudRate()) +
                    " " + e.what();
    LastError = 102;
  } catch (...) {
    LastErrorText = "Failed open port " + PortName();
    LastError = 102;
  }
  return false;
}

std::optional<uint8_t> TRS32Device::ReadByte(int64_t timeoutMs) {
  int64_t start = NowMs();
  for (;;) {
    uint8_t byte = 0;
    int32_t got = 0;
    bool failed = false;
    try {
      got = ComPort->ReceiveBytes(&byte, 1);
    } catch (...) {
      failed = true;
    }
    if (got == 1) return byte;
    Pause(failed ? 100 : 10);
    if (NowMs() - start >= timeoutMs) return std::nullopt;
  }
}

void TRS32Device::DrainLine(int64_t commandStartMs) {
  while (ReadByte(300) && NowMs() - commandStartMs <= 7000) {
  }
}

// One attempt of an exchange: writes the frame and reads the answer, raising ECmdException with
// the code and detail of the first thing that goes wrong.
class TRS32Device::Attempt {
 public:
  Attempt(TRS32Device& dev, uint8_t cmd, int64_t startMs) : dev_(dev), cmd_(cmd), start_(startMs) {}

  void Send(const TDataBuffer& data) {
    TDataBuffer frame = BuildRequestFrame(dev_.Sequence, cmd_, data);
    int32_t written = 0;
    try {
      dev_.ComPort->PurgeQueues(true, true);
      dev_.SentHex = HexDump(frame);
      written = dev_.ComPort->SendBytes(frame.data(), static_cast<int32_t>(frame.size()));
    } catch (const std::exception& e) {
      throw ECmdException(102, e.what());
    }
    if (written < static_cast<int32_t>(frame.size())) {
      throw ECmdException(102, std::to_string(written) + "/" + std::to_string(frame.size()));
    }
    if (dev_.OnPacketSent) dev_.OnPacketSent(frame);
  }

  // The answer data; `status` receives the status bytes.
  TDataBuffer Receive(TDataBuffer& status) {
    status.clear();
    WaitForStart();
    uint8_t len = Next(500, 104, "<LEN>");
    uint8_t seq = Next(500, 104, "<SEQ>");
    if (seq != dev_.Sequence) {
      throw ECmdException(109, "[" + HexByte(seq) + "/" + HexByte(dev_.Sequence) + "]");
    }
    uint8_t cmd = Next(500, 104, "<CMD>");
    if (cmd != cmd_) throw ECmdException(132, "[" + HexByte(cmd) + "/" + HexByte(cmd_) + "]");
    for (uint8_t b : {len, seq, cmd}) Count(b);
    TDataBuffer answer;
    ReadUntil(kSeparator, "<DATA>", [&](uint8_t b) {
      if (b > kSeparator) answer += static_cast<char>(b);
    });
    int statusBytes = 0;
    ReadUntil(kPostamble, "<STATUS>", [&](uint8_t b) {
      ++statusBytes;
      if (b > kPostamble) status += static_cast<char>(b);
    });
    // Six status bytes before the 0x05.
    if (statusBytes != 6) throw ECmdException(105, "<STATUS>");
    CheckTrailer(len);
    return answer;
  }

 private:
  // An answer can never be longer than LEN can describe; a line that keeps sending without the
  // expected end byte is a broken answer, not a reason to read forever.
  static constexpr int kMaxAnswerBytes = 0xFF;

  void WaitForStart() {
    uint8_t first = 0;
    for (;;) {
      auto b = dev_.ReadByte(700);
      if (!b) throw ECmdException(103, "<01>");
      if (*b != kNak && *b != kSyn && dev_.OnByteReceived) dev_.OnByteReceived(std::string(1, *b));
      int64_t seconds = (NowMs() - start_) / 1000;
      if (*b == kSyn) {
        if (dev_.OnControlByte) dev_.OnControlByte(std::string(1, *b));
        if (seconds >= 120) throw ECmdException(120, "");
        continue;
      }
      if (seconds >= 60) throw ECmdException(103, "<01> first byte not recieved");
      if (*b == kPreamble || *b == kNak) {
        first = *b;
        break;
      }
    }
    Record(first);
    if (first == kNak) {
      if (dev_.OnControlByte) dev_.OnControlByte(std::string(1, static_cast<char>(kNak)));
      throw ECmdException(106, "<NAK>");
    }
  }

  void Record(uint8_t b) { dev_.ReceivedHex += HexByte(b) + " "; }

  uint8_t Next(int64_t timeoutMs, int32_t code, const char* detail) {
    auto b = dev_.ReadByte(timeoutMs);
    if (!b) throw ECmdException(code, detail);
    Record(*b);
    if (dev_.OnByteReceived && *b != kNak && *b != kSyn) dev_.OnByteReceived(std::string(1, *b));
    return *b;
  }

  void Count(uint8_t b) {
    ++count_;
    if (b != kPreamble) sum_ = static_cast<uint16_t>(sum_ + b);
  }

  template <class OnByte>
  void ReadUntil(uint8_t end, const char* detail, OnByte onByte) {
    for (;;) {
      uint8_t b = Next(500, 105, detail);
      Count(b);
      if (b == end) return;
      if (count_ > kMaxAnswerBytes) throw ECmdException(105, detail);
      onByte(b);
    }
  }

  void CheckTrailer(uint8_t len) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string bcc;
    for (int read = 0;; ++read) {
      uint8_t b = Next(500, 105, "<BCC>");
      if (b == kTerminator) break;
      if (read > kMaxAnswerBytes) throw ECmdException(105, "<BCC>");
      int digit = b - 0x30;
      if (b > kTerminator) bcc += digit >= 0 && digit < 16 ? kHex[digit] : '?';
    }
    if (count_ % 256 != len - 0x20) {
      throw ECmdException(112, std::to_string(len - 32) + "/" + std::to_string(count_));
    }
    if (bcc.size() != 4) throw ECmdException(111, "[" + bcc + "]");
    std::string computed = HexByte(sum_ >> 8) + HexByte(sum_ & 0xFF);
    if (bcc != computed) throw ECmdException(111, "[" + bcc + "/" + computed + "]");
  }

  TRS32Device& dev_;
  uint8_t cmd_;
  int64_t start_;
  int count_ = 0;
  uint16_t sum_ = 0;
};

bool TRS32Device::SendCommand(uint8_t Cmd, TDataBuffer& Data, TDataBuffer& Status,
                              uint8_t Retries) {
  bool ok = false;
  int64_t start = NowMs();
  try {
    Trace("*****COMAND:" + HexByte(Cmd));
    LastErrorText.clear();
    LastError = 0;
    int attempts = 0;
    Sequence = NextSequence(Sequence);
    SentHex.clear();
    ReceivedHex.clear();
    for (;;) {
      try {
        if (!ComPort->Connected()) throw ECmdException(101, "[" + PortName() + "]");
        if (attempts >= Retries) throw ECmdException(107, "[" + PortName() + "]");
        if (!ReceivedHex.empty()) ReceivedHex += "\r";
        Attempt attempt(*this, Cmd, start);
        attempt.Send(Data);
        TDataBuffer answer = attempt.Receive(Status);
        Trace("Rec hex: " + ReceivedHex);
        Trace("Rec raw: ");
        Data = answer;
        ok = true;
        break;
      } catch (const ECmdException& e) {
        LastErrorText += ErrorMessage(e.Code, e.Detail());
        LastError = e.Code;
        if (!RetryAfter(e.Code, start, attempts)) break;
      }
      if ((NowMs() - start) / 1000 > 40) break;
    }
  } catch (const std::exception& e) {
    LastErrorText = std::string("Unexpected error: ") + e.what();
  } catch (...) {
    LastErrorText = "Unexpected error: unknown exception";
  }
  CommandDuration = static_cast<int32_t>(NowMs() - start);
  ReportDuration(Cmd);
  if (ok) {
    LastErrorText.clear();
    LastError = 0;
  }
  return ok;
}

bool TRS32Device::RetryAfter(int32_t code, int64_t start, int& attempts) {
  switch (code) {
    case 103:
      if (NowMs() - start > 4000) return false;
      LastErrorText += "\r\n[RETRY->]";
      ++attempts;
      return true;
    case 104:
    case 105:
    case 106:
    case 111:
    case 112:
      Pause(200);
      LastErrorText += "\r\n[RETRY->>]";
      return true;
    case 109:
    case 132:
      DrainLine(start);
      Pause(50);
      LastErrorText += "\r\n[RETRY->>>]";
      return true;
    case 107:
      LastErrorText += "[" + std::to_string(attempts) + "]";
      return false;
    default:
      return false;
  }
}

void TRS32Device::ReportDuration(uint8_t Cmd) {
  if (!OnCommandTime) return;
  try {
    if (CommandDuration > 0) {
      OnCommandTime("Command No: " + HexByte(Cmd) +
                    "h. Duration: " + std::to_string(CommandDuration) + " ms.");
    } else {
      OnCommandTime("Command No: " + HexByte(Cmd) + ". Duration: Less than 1 ms");
    }
  } catch (...) {
    // A notification must not turn a finished exchange into a failure.
  }
}

}  // namespace printer
