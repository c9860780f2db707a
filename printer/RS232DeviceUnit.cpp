#include "printer/RS232DeviceUnit.h"

#include <random>

#include "platform/Clock.h"
#include "printer/AnswerDecoder.h"
#include "printer/CmdException.h"
#include "printer/ErrorMessages.h"
#include "printer/FrameCodec.h"
#include "printer/FrameReads.h"
#include "printer/TimeLimits.h"
#include "serial/MyCPort.h"

namespace printer {

using namespace limits;

namespace {

int64_t NowMs() {
  return platform::CurrentClock().NowMs();
}
void Pause(int64_t ms) {
  platform::CurrentClock().SleepMs(ms);
}
// Passes once more than `ms` have gone by (the clock counts whole milliseconds).
platform::Deadline MoreThan(int64_t ms) {
  return platform::Deadline(ms + 1);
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
    LastError = peComWrite;
    LastErrorText =
        "Failed open port " + Name + "/" + BaudRateToText(ComPort->BaudRate()) + " " + e.what();
  }
}

void TRS32Device::SetBaudRate(const std::string& Baud) {
  try {
    ComPort->SetBaudRate(TextToBaudRate(Baud));
  } catch (const std::exception& e) {
    LastError = peComWrite;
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
      LastError = peComWrite;
      LastErrorText = "Failed to close com port \"" + PortName() + "\": " + e.what();
    }
    ComPort->SetDataBits(dbEight);
    ComPort->SetStopBits(sbOneStopBit);
    ComPort->Parity().SetBits(prNone);
    ComPort->SetSyncMethod(smNone);
    ComPort->FlowControl().SetFlowControl(fcNone);
    ComPort->Timeouts().SetReadInterval(kPortReadIntervalMs);
    ComPort->Timeouts().SetReadTotalMultiplier(kPortReadMultiplierMs);
    ComPort->Timeouts().SetReadTotalConstant(kPortReadConstantMs);
    ComPort->SetEvents(TComEvents{});
    ComPort->OpenPort();
    return ComPort->Connected();
  } catch (const std::exception& e) {
    LastErrorText = "Failed open port " + PortName() + "/" + BaudRateToText(ComPort->BaudRate()) +
                    " " + e.what();
    LastError = peComWrite;
  } catch (...) {
    LastErrorText = "Failed open port " + PortName();
    LastError = peComWrite;
  }
  return false;
}

// The limits of one command, all counted from its start.
struct TRS32Device::CommandLimits {
  int64_t startMs = NowMs();
  platform::Deadline silentRetries = MoreThan(kSilentRetryWindowMs);
  platform::Deadline drain = MoreThan(kDrainWindowMs);
  // More than 40 whole seconds: from the 41st second on.
  platform::Deadline retries{(kRetryWindowS + 1) * 1000};
  platform::Deadline strayBytes{kStrayBytesLimitS * 1000};
  platform::Deadline busy{kBusyLimitS * 1000};
};

std::optional<uint8_t> TRS32Device::ReadByte(int64_t timeoutMs) {
  const platform::Deadline limit(timeoutMs);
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
    Pause(failed ? kPortErrorPauseMs : kEmptyReadPauseMs);
    if (limit.Passed()) return std::nullopt;
  }
}

void TRS32Device::DrainLine(const CommandLimits& limits) {
  while (ReadByte(kDrainByteWaitMs) && !limits.drain.Passed()) {
  }
}

// One attempt of an exchange: writes the frame and reads the answer through the decoder, raising
// ECmdException with the code and detail of the first thing that goes wrong.
class TRS32Device::Attempt {
 public:
  Attempt(TRS32Device& dev, uint8_t cmd, const CommandLimits& limits)
      : dev_(dev), cmd_(cmd), limits_(limits), decoder_(dev.Sequence, cmd) {}

  void Send(const TDataBuffer& data) {
    TDataBuffer frame = BuildRequestFrame(dev_.Sequence, cmd_, data);
    int32_t written = 0;
    try {
      dev_.ComPort->PurgeQueues(true, true);
      dev_.SentHex = HexDump(frame);
      written = dev_.ComPort->SendBytes(frame.data(), static_cast<int32_t>(frame.size()));
    } catch (const std::exception& e) {
      throw ECmdException(peComWrite, e.what());
    }
    if (written < static_cast<int32_t>(frame.size())) {
      throw ECmdException(peComWrite, std::to_string(written) + "/" + std::to_string(frame.size()));
    }
    if (dev_.OnPacketSent) dev_.OnPacketSent(frame);
  }

  // The answer data; `status` receives the status bytes read, also of a broken answer.
  TDataBuffer Receive(TDataBuffer& status) {
    status.clear();
    try {
      WaitForStart();
      ReadFrame();
    } catch (...) {
      status = decoder_.Status();
      throw;
    }
    status = decoder_.Status();
    return decoder_.Data();
  }

 private:
  [[noreturn]] static void Raise(const AnswerFailure& failure) {
    throw ECmdException(failure.code, failure.detail);
  }

  static void Notify(const TNotify& notify, uint8_t byte) {
    if (notify) notify(std::string(1, static_cast<char>(byte)));
  }

  // Byte by byte until the frame begins: the printer may send 0x16 (busy) and stray bytes first.
  void WaitForStart() {
    for (;;) {
      auto b = dev_.ReadByte(kStartByteWaitMs);
      if (!b) Raise(decoder_.Silence());
      if (*b != kNak && *b != kSyn) Notify(dev_.OnByteReceived, *b);
      AnswerStep step = decoder_.Feed(*b);
      if (step == AnswerStep::kBusy) {
        Notify(dev_.OnControlByte, *b);
        if (limits_.busy.Passed()) throw ECmdException(peBusy, "");
        continue;
      }
      if (limits_.strayBytes.Passed()) {
        throw ECmdException(peNoResponse, "<01> first byte not recieved");
      }
      if (step == AnswerStep::kSkipped) continue;
      Record(*b);
      if (step == AnswerStep::kFailed) {  // NAK
        Notify(dev_.OnControlByte, *b);
        Raise(decoder_.Failure());
      }
      return;
    }
  }

  // The rest of the frame, each wait for all the bytes the decoder still expects (after LEN: the
  // whole frame), bounded by their line time and the per-byte margin; bytes that come renew it.
  void ReadFrame() {
    FrameReads reads(*dev_.ComPort);
    for (;;) {
      AnswerWait wait = decoder_.Waiting();
      platform::Deadline limit(LineTimeMs(*dev_.ComPort, wait.bytes) + kFrameByteWaitMs);
      std::string bytes = reads.UpTo(wait.bytes, limit);
      if (bytes.empty()) Raise(decoder_.Silence());
      for (char c : bytes) {
        if (Take(static_cast<uint8_t>(c))) return;
      }
    }
  }

  // One byte of the frame; true once the frame is complete. Bytes read past the end of a frame
  // are dropped, as the purge before the next frame would drop them.
  bool Take(uint8_t b) {
    Record(b);
    if (b != kNak && b != kSyn) Notify(dev_.OnByteReceived, b);
    switch (decoder_.Feed(b)) {
      case AnswerStep::kComplete:
        return true;
      case AnswerStep::kFailed:
        Raise(decoder_.Failure());
      default:
        return false;
    }
  }

  void Record(uint8_t b) { dev_.ReceivedHex += HexByte(b) + " "; }

  TRS32Device& dev_;
  uint8_t cmd_;
  const CommandLimits& limits_;
  AnswerDecoder decoder_;
};

bool TRS32Device::SendCommand(uint8_t Cmd, TDataBuffer& Data, TDataBuffer& Status,
                              uint8_t Retries) {
  bool ok = false;
  const CommandLimits limits;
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
        if (!ComPort->Connected()) throw ECmdException(peComNotActive, "[" + PortName() + "]");
        if (attempts >= Retries) throw ECmdException(pePortRead, "[" + PortName() + "]");
        if (!ReceivedHex.empty()) ReceivedHex += "\r";
        Attempt attempt(*this, Cmd, limits);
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
        if (!RetryAfter(e.Code, limits, attempts)) break;
      }
      if (limits.retries.Passed()) break;
    }
  } catch (const std::exception& e) {
    LastErrorText = std::string("Unexpected error: ") + e.what();
  } catch (...) {
    LastErrorText = "Unexpected error: unknown exception";
  }
  CommandDuration = static_cast<int32_t>(NowMs() - limits.startMs);
  ReportDuration(Cmd);
  if (ok) {
    LastErrorText.clear();
    LastError = 0;
  }
  return ok;
}

bool TRS32Device::RetryAfter(int32_t code, const CommandLimits& limits, int& attempts) {
  switch (code) {
    case peNoResponse:
      if (limits.silentRetries.Passed()) return false;
      LastErrorText += "\r\n[RETRY->]";
      ++attempts;
      return true;
    case pePacketByte:
    case pePacketData:
    case peNak:
    case peChecksum:
    case peLength:
      Pause(kBrokenAnswerPauseMs);
      LastErrorText += "\r\n[RETRY->>]";
      return true;
    case peWrongSequence:
    case peCommandNotSupported:
      DrainLine(limits);
      Pause(kAfterDrainPauseMs);
      LastErrorText += "\r\n[RETRY->>>]";
      return true;
    case pePortRead:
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
