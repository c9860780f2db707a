/*
 * Gives TBaseDevice its byte, text and status helpers by handing each to the printer namespace's
 * free functions, and turns a failed command into LastError and LastErrorText. Exchange wraps
 * SendCommand so that no exception escapes it. CommandFailed classifies the exception being
 * handled. StatusOnlyCommand combines both for a command whose answer is only a status.
 */
#include "printer/BaseDeviceUnit.h"

#include "printer/CmdException.h"
#include "printer/ErrorMessages.h"
#include "printer/FrameCodec.h"
#include "printer/StatusBits.h"
#include "printer/TextFields.h"

namespace printer {

void TBaseDevice::AppendByte(uint8_t B, TDataBuffer& Buf) {
  Buf += static_cast<char>(B);
}

// Goes through AppendEscaped, whereas AppendByte appends the byte unchanged.
void TBaseDevice::AppendChar(uint8_t C, TDataBuffer& Buf) {
  AppendEscaped(C, Buf);
}

void TBaseDevice::AppendText(const std::string& Text, TDataBuffer& Buf) {
  for (char c : Text) AppendEscaped(static_cast<uint8_t>(c), Buf);
}

void TBaseDevice::CopyBytes(const TDataBuffer& Source, TDataBuffer& Dest) {
  Dest += Source;
}

std::string TBaseDevice::BytesToText(const TDataBuffer& Buf) {
  return Buf;
}

std::string TBaseDevice::BytesToHex(const TDataBuffer& Buf) {
  return HexDump(Buf);
}

std::string TBaseDevice::EscapeText(const std::string& Text) {
  return printer::EscapeText(Text);
}

void TBaseDevice::NextField(std::string& Rest, std::string& Field) {
  printer::NextField(Rest, Field);
}

void TBaseDevice::NextWord(std::string& Rest, std::string& Field) {
  printer::NextWord(Rest, Field);
}

int TBaseDevice::CountFields(const std::string& Text) {
  return printer::CountFields(Text);
}

// The trace hook has no output in this system.
void TBaseDevice::Trace(const std::string& /*Text*/) {}

std::string TBaseDevice::ErrorMessage(int32_t Code, const std::string& Extra) {
  return printer::ErrorMessage(Code, Extra);
}

bool TBaseDevice::TestBit(const TDataBuffer& Status, int ByteNo, int BitNo) {
  return printer::TestBit(Status, ByteNo, BitNo);
}

void TBaseDevice::CheckStatus(const TDataBuffer& Status) {
  printer::CheckStatus(Status);
}

void TBaseDevice::CheckStatusSyntax(const TDataBuffer& Status) {
  printer::CheckStatusSyntax(Status);
}

std::string TBaseDevice::DescribeStatus(const TDataBuffer& Status, int32_t ExceptCode) {
  return printer::DescribeStatus(Status, ExceptCode);
}

// An exception that is not ECmdException leaves LastError as it was and gives only its what()
// text. For an ECmdException, the code's message is followed by "#" and the answer stripped of
// error marks, when that is not empty, then a space and the status description when status bytes
// came.
void TBaseDevice::SetCommandError(const std::exception& E, const TDataBuffer& Status,
                                  const std::string& Answer) {
  const auto* cmd = dynamic_cast<const ECmdException*>(&E);
  if (!cmd) {
    LastErrorText = E.what();
    return;
  }
  LastError = cmd->Code;
  LastErrorText = printer::ErrorMessage(cmd->Code, cmd->Detail());
  if (!TrimText(Answer).empty()) {
    std::string printerText = StripErrorMarks(Answer);
    if (!printerText.empty()) LastErrorText += "#" + printerText;
  }
  if (!Status.empty()) LastErrorText += " " + printer::DescribeStatus(Status, LastError);
}

bool TBaseDevice::Exchange(uint8_t Cmd, TDataBuffer& Data, TDataBuffer& Status, uint8_t Retries) {
  try {
    return SendCommand(Cmd, Data, Status, Retries);
  } catch (const std::exception& e) {
    // Any exception SendCommand lets out, ECmdException included, becomes false with only
    // LastErrorText set.
    LastErrorText = std::string("Unexpected error: ") + e.what();
  } catch (...) {
    LastErrorText = "Unexpected error: unknown exception";
  }
  return false;
}

bool TBaseDevice::CommandFailed(const TDataBuffer& Status, const std::string& Answer) {
  try {
    // Rethrows the exception currently being handled; called outside a catch block, this ends the
    // program through std::terminate.
    throw;
  } catch (const std::exception& e) {
    try {
      SetCommandError(e, Status, Answer);
    } catch (...) {
      LastErrorText = e.what();
    }
  } catch (...) {
    LastErrorText = "Unknown error";
  }
  return false;
}

bool TBaseDevice::Refuse(int32_t Code, const std::string& Detail) {
  SetCommandError(ECmdException(Code, Detail), TDataBuffer(), "");
  return false;
}

bool TBaseDevice::StatusOnlyCommand(uint8_t Cmd, TDataBuffer Data,
                                    const std::function<void(const TDataBuffer&)>& checkStatus) {
  TDataBuffer status;
  try {
    if (!Exchange(Cmd, Data, status)) return false;
    checkStatus(status);
    return true;
  } catch (...) {
    // A throw from checkStatus is recorded with the status bytes received, so the message carries
    // the status description.
    return CommandFailed(status, "");
  }
}

}  // namespace printer
