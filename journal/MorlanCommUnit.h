#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "journal/LinkErrors.h"
#include "journal/LinkFrame.h"
#include "platform/Clock.h"

class TComPort;

namespace journal {

// The framed link to the fiscal device's journal service over a serial port. Each operation
// returns a boolean; a failure leaves one English line per failed step in LastErrorText. Nothing
// is raised to the caller, and every exchange ends within its time limit (and the line time of a
// frame begun before it) whatever the device does.
class TMorlanComm {
 public:
  // Upload data goes out in packets of this size.
  static constexpr size_t kPacketSize = 512;

  TMorlanComm();
  ~TMorlanComm();
  TMorlanComm(const TMorlanComm&) = delete;
  TMorlanComm& operator=(const TMorlanComm&) = delete;

  // Opens "COM" + portNumber; speed index 0, 1, 2 select 9600, 19200, 115200 baud.
  bool Open(int portNumber, int speedIndex);
  void Close();
  bool Connected() const;
  // Sends the plain-text access code and checks the device's answer.
  bool Unlock();

  // Text form: `data` carries the upload data in (empty: none) and the whole answer out.
  bool ExecuteCommand(const std::string& commandLine, std::string& data);
  // Lines form: the lines (each ended by CR LF) are uploaded and replaced by the answer's lines.
  bool ExecuteCommand(const std::string& commandLine, std::vector<std::string>& lines);
  // The command line is the word followed by each argument after one space; lines form.
  bool ExecuteCommand(const std::string& command, const std::vector<std::string>& args,
                      std::vector<std::string>& lines);

  // One line: the code's text, then a space and the detail when there is one.
  void AddError(int code, const std::string& detail = "");

  // --- the exchange layer ---
  // Writes one frame numbered Sequence; raises ECmdException on a short write.
  void SendFrame(char type, const std::string& data);
  // Reads one frame, giving up when none has begun within limitMs; returns 0 or an error code
  // (whose line has been added).
  int ReceiveFrame(int64_t limitMs, int& number, char& type, std::string& data);
  // Sends one frame and waits for its answer, repeating it as the device asks, within
  // ExchangeTimeout (60 s once the device reported busy).
  bool ExchangeFrame(char type, const std::string& data, char& answerType, std::string& answerData);

  TComPort& Port() { return *port_; }

  std::string LastErrorText;
  uint8_t Sequence = 0;
  uint32_t ExchangeTimeout = 2000;
  std::string ReceivedTrace;
  std::string CommandName;

 private:
  bool RunCommand(const std::string& commandLine, const std::string& upload, std::string& answer);
  void ReadUnlockAnswer(std::string& answer);
  // Skips the sync run before a frame; returns the frame's first byte.
  char WaitForFrame(const platform::Deadline& limit);
  FrameStatus ReadFrame(const platform::Deadline& limit, std::string& frame);
  // Adds the failure's line (with the trace) and returns its code.
  int FrameFailed(int code, const std::string& message, std::string& data);
  // Reads count bytes of a frame in one wait; stops early when the line falls silent or the
  // deadline passes.
  std::string ReadFrameBytes(size_t count, const platform::Deadline& deadline);
  int64_t LineMs(size_t bytes, bool roundUp) const;
  // The deadline for the next `bytes` of a frame that has begun.
  platform::Deadline RestDeadline(const platform::Deadline& limit, size_t bytes) const;
  void WritePart(const char* name, const std::string& bytes);
  void Purge();

  std::unique_ptr<TComPort> port_;
  int baud_ = 115200;
};

}  // namespace journal
