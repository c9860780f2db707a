#pragma once

#include <climits>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "devsim/JournalCodec.h"
#include "devsim/JournalReceipts.h"
#include "devsim/SimSide.h"

namespace devsim {

// How the device misbehaves on a frame it receives.
enum class JournalFault {
  kNone,         // answered as usual (to let faults later in the queue hit a chosen frame)
  kSilence,      // the frame is not heard: no answer
  kRefuse,       // "L" with a reason text, the frame is not acted on
  kBusy,         // "M", the frame is not acted on
  kRetry,        // "N", the frame is not acted on
  kWrongNumber,  // acted on; the answer carries another frame number
  kBadCrc,       // acted on; the answer's checksum is wrong
  kCutHeader,    // acted on; the answer stops inside its header
  kCutData,      // acted on; the answer stops inside its data
};

// A command line the device received, with what was uploaded with it.
struct JournalCommand {
  std::string line;
  std::string upload;
};

// The journal service of the simulated device: the access code, "ping", "info" and the "SKLEN"
// receipt requests, answered from a journal of receipts over the framed link. Long answers are
// split over several frames fetched with "O"; uploads are taken after an "O". Every setting may be
// changed from another thread while the device runs.
class JournalSide : public SimSide {
 public:
  explicit JournalSide(ReceiptJournal journal = {});

  void OnReceived(std::string_view bytes, SimLine& line) override;
  void OnTick(SimLine& line) override;

  // --- content ---
  void SetJournal(ReceiptJournal journal);
  void AddReceipt(long number, std::string displayText, std::string dataText);
  void SetInfo(const std::string& name, const std::string& value);
  // The data of the answer to "ping" (default: "PONG " and the argument, CR LF).
  void SetPingAnswer(std::string answer);
  // What the access code is answered with (default CR LF "UNLOCKED" CR LF; "" answers nothing).
  void SetUnlockAnswer(std::string answer);
  // Whether frames are refused until the access code has come (default true).
  void SetRequireUnlock(bool require);
  // Largest data part of one answer frame (default 2048); longer answers take several frames.
  void SetAnswerFrameSize(size_t size);
  // Frame types for "more is waiting" and "complete" (defaults 'P' and 'Q'; a one-frame answer
  // is 'S').
  void SetAnswerTypes(char more, char last);

  // --- faults ---
  // The next `count` frames received are treated so (queued faults apply one after the other).
  void InjectFault(JournalFault fault, int count = 1, std::string text = "Refused");
  // Every frame whose command line contains `pattern` is treated so, `count` times.
  void FailCommand(std::string pattern, JournalFault fault, int count = INT_MAX,
                   std::string text = "Refused");
  // Answers "M" to every frame until `ms` have passed (on the clock in force) since the first.
  void BusyFor(int64_t ms);
  // Sends every answer frame in two parts: the first `at` bytes, the rest `delayMs` later.
  void SplitAnswersAt(size_t at, int delayMs = 20);
  void SetSilent(bool silent);

  // --- what happened ---
  std::vector<JournalCommand> Commands() const;
  std::vector<std::string> FramesReceived() const;
  int UnlockCount() const;
  bool Unlocked() const;

 private:
  struct Fault {
    JournalFault fault;
    int remaining;
    std::string text;
    std::string pattern;  // empty: any frame
  };
  struct Delayed {
    std::string bytes;
    int64_t dueMs;
  };

  void TakeLoose(SimLine& line);
  void OnFrame(const JournalFrame& frame, bool crcOk, SimLine& line);
  bool TakeFault(const JournalFrame& frame, Fault& out);
  std::string Process(const JournalFrame& frame);
  std::string StartAnswer(int number, const std::string& data);
  std::string NextAnswerFrame(int number);
  std::string Execute(const std::string& line, const std::string& upload, bool& refused);
  std::string Sklen(const std::vector<std::string>& args, bool& refused);
  void Transmit(const std::string& frame, SimLine& line);
  std::string Damage(const std::string& frame, JournalFault fault) const;

  mutable std::mutex mutex_;
  ReceiptJournal journal_;
  std::string pingAnswer_;
  bool pingAnswerSet_ = false;
  std::string unlockAnswer_ = "\r\nUNLOCKED\r\n";
  bool requireUnlock_ = true;
  size_t frameSize_ = 2048;
  char moreType_ = 'P';
  char lastType_ = 'Q';
  bool silent_ = false;
  std::deque<Fault> faults_;
  std::vector<Fault> commandFaults_;
  int64_t busyMs_ = 0;
  int64_t busySinceMs_ = -1;
  size_t splitAt_ = 0;
  int splitDelayMs_ = 0;

  JournalFrameReader reader_;
  std::string looseTail_;
  int64_t lastByteMs_ = 0;
  bool unlocked_ = false;
  int unlockCount_ = 0;
  // The command being uploaded ("R" received, "Q" not yet).
  bool uploading_ = false;
  std::string uploadLine_;
  std::string uploadData_;
  // The answer not yet fetched.
  std::string answerRest_;
  // The last frame acted on and what was answered, for a repeated frame.
  std::string lastFrameKey_;
  std::string lastAnswer_;
  std::deque<Delayed> delayed_;

  std::vector<JournalCommand> commands_;
  std::vector<std::string> frames_;
};

}  // namespace devsim
