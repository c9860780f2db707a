/*
 * Plays the device's end of the journal link. OnReceived feeds bytes to a JournalFrameReader,
 * scans the loose bytes for the access code, and passes each frame to OnFrame. OnFrame picks any
 * fault, lets Process act on the frame and build the answer, and hands that answer to Transmit.
 * OnTick drops stalled frames and sends the delayed parts of split answers. Every public method
 * takes mutex_, and the private helpers run only under it.
 */
#include "devsim/JournalSide.h"

#include <algorithm>
#include <chrono>
#include <sstream>

#include "platform/Clock.h"

namespace devsim {
namespace {

constexpr char kAccessCode[] = "tesvuk7a";
constexpr size_t kAccessCodeLength = sizeof kAccessCode - 1;
// A frame begun but not finished within this time is dropped (the host gave up on it).
constexpr int64_t kStaleFrameMs = 300;

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool ParseNumber(const std::string& s, long& out) {
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
    return false;
  out = std::stol(s);
  return true;
}

}  // namespace

JournalSide::JournalSide(ReceiptJournal journal) : journal_(std::move(journal)) {}

// --- settings ---

void JournalSide::SetJournal(ReceiptJournal journal) {
  std::lock_guard<std::mutex> lock(mutex_);
  journal_ = std::move(journal);
}

void JournalSide::AddReceipt(long number, std::string displayText, std::string dataText) {
  std::lock_guard<std::mutex> lock(mutex_);
  journal_.receipts[number] = JournalReceipt{std::move(displayText), std::move(dataText)};
}

void JournalSide::SetInfo(const std::string& name, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  journal_.info[Upper(name)] = value;
}

void JournalSide::SetPingAnswer(std::string answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  pingAnswer_ = std::move(answer);
  pingAnswerSet_ = true;
}

void JournalSide::SetUnlockAnswer(std::string answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  unlockAnswer_ = std::move(answer);
}

void JournalSide::SetRequireUnlock(bool require) {
  std::lock_guard<std::mutex> lock(mutex_);
  requireUnlock_ = require;
}

void JournalSide::SetAnswerFrameSize(size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The length field has four hex digits, so one data part is kept between 1 and 65535 bytes; a
  // size of 0 becomes 1.
  frameSize_ = std::clamp<size_t>(size, 1, 65535);
}

void JournalSide::SetAnswerTypes(char more, char last) {
  std::lock_guard<std::mutex> lock(mutex_);
  moreType_ = more;
  lastType_ = last;
}

void JournalSide::InjectFault(JournalFault fault, int count, std::string text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (count > 0) faults_.push_back(Fault{fault, count, std::move(text), ""});
}

void JournalSide::FailCommand(std::string pattern, JournalFault fault, int count,
                              std::string text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (count > 0) commandFaults_.push_back(Fault{fault, count, std::move(text), std::move(pattern)});
}

void JournalSide::BusyFor(int64_t ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  busyMs_ = ms;
  busySinceMs_ = -1;
}

void JournalSide::SplitAnswersAt(size_t at, int delayMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  splitAt_ = at;
  splitDelayMs_ = delayMs;
}

void JournalSide::SetSilent(bool silent) {
  std::lock_guard<std::mutex> lock(mutex_);
  silent_ = silent;
}

std::vector<JournalCommand> JournalSide::Commands() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return commands_;
}

std::vector<std::string> JournalSide::FramesReceived() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_;
}

int JournalSide::UnlockCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return unlockCount_;
}

bool JournalSide::Unlocked() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return unlocked_;
}

// --- the line ---

void JournalSide::OnReceived(std::string_view bytes, SimLine& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The time of the last byte is kept even while silent. In silence the bytes are dropped unread,
  // access code included.
  lastByteMs_ = SteadyMs();
  if (silent_) return;
  reader_.Feed(bytes);
  // Loose bytes are scanned before and after each Next, because Next moves the bytes of a rejected
  // 1B, and the text after a frame, into the loose text.
  TakeLoose(line);
  JournalFrame frame;
  for (;;) {
    auto result = reader_.Next(frame);
    TakeLoose(line);
    if (result == JournalFrameReader::Result::kNone) break;
    OnFrame(frame, result == JournalFrameReader::Result::kFrame, line);
  }
}

void JournalSide::OnTick(SimLine& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  int64_t now = SteadyMs();
  // A frame that gets no byte for 300 ms is given up. Its bytes become loose text and are still
  // searched for the access code.
  if (reader_.InFrame() && now - lastByteMs_ > kStaleFrameMs) {
    reader_.Reset();
    TakeLoose(line);
  }
  while (!delayed_.empty() && delayed_.front().dueMs <= now) {
    line.Send(delayed_.front().bytes);
    delayed_.pop_front();
  }
}

// The access code travels as plain text between frames; it may come split over several chunks.
void JournalSide::TakeLoose(SimLine& line) {
  looseTail_ += reader_.TakeLoose();
  for (;;) {
    size_t at = looseTail_.find(kAccessCode);
    // The loop handles several codes in one chunk. Each code unlocks, is counted, and drops any
    // upload, pending answer and retry key, so the session starts over.
    if (at == std::string::npos) break;
    looseTail_.erase(0, at + kAccessCodeLength);
    unlocked_ = true;
    ++unlockCount_;
    uploading_ = false;
    answerRest_.clear();
    lastFrameKey_.clear();
    if (!unlockAnswer_.empty()) Transmit(unlockAnswer_, line);
  }
  // Only as many trailing bytes as the code is long are kept, enough for a code split across
  // chunks to be found once its end arrives.
  if (looseTail_.size() > kAccessCodeLength)
    looseTail_.erase(0, looseTail_.size() - kAccessCodeLength);
}

void JournalSide::OnFrame(const JournalFrame& frame, bool crcOk, SimLine& line) {
  if (frames_.size() < 100000) frames_.push_back(frame.raw);
  if (!crcOk) {
    // A frame with a bad CRC gets 'N' with its own number and uses up no fault.
    Transmit(EncodeJournalFrame(frame.number, 'N', ""), line);
    return;
  }
  Fault fault{JournalFault::kSilence, 0, "", ""};
  bool faulty = TakeFault(frame, fault);
  // A picked fault takes precedence over BusyFor. The first frame after the busy period ends that
  // period by clearing busyMs_.
  if (!faulty && busyMs_ > 0) {
    int64_t now = platform::CurrentClock().NowMs();
    if (busySinceMs_ < 0) busySinceMs_ = now;
    if (now - busySinceMs_ < busyMs_) {
      faulty = true;
      fault.fault = JournalFault::kBusy;
    } else {
      busyMs_ = 0;
    }
  }
  // Silence, refuse, busy and retry return before Process, so the frame is neither acted on nor
  // remembered as the last frame, and its retry is processed afresh.
  if (faulty) {
    switch (fault.fault) {
      case JournalFault::kSilence:
        return;
      case JournalFault::kRefuse:
        Transmit(EncodeJournalFrame(frame.number, 'L', fault.text), line);
        return;
      case JournalFault::kBusy:
        Transmit(EncodeJournalFrame(frame.number, 'M', ""), line);
        return;
      case JournalFault::kRetry:
        Transmit(EncodeJournalFrame(frame.number, 'N', ""), line);
        return;
      default:
        break;
    }
  }
  std::string answer = Process(frame);
  // Damage changes only the copy that is sent. lastAnswer_ keeps the clean answer, so the host's
  // retry of the same frame receives it undamaged.
  Transmit(faulty ? Damage(answer, fault.fault) : answer, line);
}

bool JournalSide::TakeFault(const JournalFrame& frame, Fault& out) {
  // Command faults match only 'S' and 'R' frames, whose data is the command line. The first one
  // with a count left wins and leaves the queue untouched. Every other good frame consumes one
  // queued fault, kNone entries included.
  bool commandFrame = frame.type == 'S' || frame.type == 'R';
  for (Fault& f : commandFaults_) {
    if (f.remaining > 0 && commandFrame && frame.data.find(f.pattern) != std::string::npos) {
      --f.remaining;
      out = f;
      return true;
    }
  }
  if (faults_.empty()) return false;
  out = faults_.front();
  if (--faults_.front().remaining <= 0) faults_.pop_front();
  return out.fault != JournalFault::kNone;
}

// A frame repeated with the same number, type and data is the host retrying after a lost or
// damaged answer: it gets the same answer again and is not acted on twice.
std::string JournalSide::Process(const JournalFrame& frame) {
  // The key is the frame without its leading 1B bytes, that is number, type, data and CRC. The
  // same request sent under a new number is therefore acted on again.
  std::string key = frame.raw.substr(frame.raw.find_first_not_of('\x1b'));
  if (!lastFrameKey_.empty() && key == lastFrameKey_) return lastAnswer_;
  std::string answer;
  if (requireUnlock_ && !unlocked_) {
    answer = EncodeJournalFrame(frame.number, 'L', "Access denied");
  } else if (frame.type == 'S' || frame.type == 'R') {
    // 'S' runs a command at once. 'R' starts an upload and is answered with 'O'; 'P' frames then
    // add data and get 'O', and a 'Q' adds the last data and runs the command. A new command drops
    // any answer not yet fetched.
    uploading_ = frame.type == 'R';
    answerRest_.clear();
    if (uploading_) {
      uploadLine_ = frame.data;
      uploadData_.clear();
      answer = EncodeJournalFrame(frame.number, 'O', "");
    } else {
      bool refused = false;
      std::string data = Execute(frame.data, "", refused);
      answer =
          refused ? EncodeJournalFrame(frame.number, 'L', data) : StartAnswer(frame.number, data);
    }
  } else if ((frame.type == 'P' || frame.type == 'Q') && uploading_) {
    uploadData_ += frame.data;
    if (frame.type == 'P') {
      answer = EncodeJournalFrame(frame.number, 'O', "");
    } else {
      uploading_ = false;
      bool refused = false;
      std::string data = Execute(uploadLine_, uploadData_, refused);
      answer =
          refused ? EncodeJournalFrame(frame.number, 'L', data) : StartAnswer(frame.number, data);
    }
  } else if (frame.type == 'O' && !answerRest_.empty()) {
    answer = NextAnswerFrame(frame.number);
  } else {
    answer = EncodeJournalFrame(frame.number, 'L', "Unexpected frame");
  }
  // Refusals are remembered too, so a repeated frame gets the same refusal.
  lastFrameKey_ = key;
  lastAnswer_ = answer;
  return answer;
}

std::string JournalSide::StartAnswer(int number, const std::string& data) {
  // A short answer, an empty one included, goes in one 'S' frame. With the default size of 2048, a
  // 5000-byte answer goes as 2048 bytes 'P', then on each 'O' 2048 bytes 'P' and finally 904 bytes
  // 'Q'.
  if (data.size() <= frameSize_) return EncodeJournalFrame(number, 'S', data);
  answerRest_ = data;
  return NextAnswerFrame(number);
}

std::string JournalSide::NextAnswerFrame(int number) {
  size_t n = std::min(frameSize_, answerRest_.size());
  std::string part = answerRest_.substr(0, n);
  answerRest_.erase(0, n);
  return EncodeJournalFrame(number, answerRest_.empty() ? lastType_ : moreType_, part);
}

std::string JournalSide::Execute(const std::string& line, const std::string& upload,
                                 bool& refused) {
  commands_.push_back(JournalCommand{line, upload});
  std::vector<std::string> words = Words(line);
  std::string command = words.empty() ? "" : Lower(words[0]);
  if (command == "ping") {
    if (pingAnswerSet_) return pingAnswer_;
    // "ping 42" is answered with "PONG 42" and CR LF; any further words are ignored.
    return "PONG" + (words.size() > 1 ? " " + words[1] : std::string()) + "\r\n";
  }
  if (command == "info") {
    std::string answer;
    // Names are looked up upper-cased, in the order asked. Unknown names are skipped, so if none
    // is known the answer is empty.
    for (size_t i = 1; i < words.size(); ++i) {
      auto it = journal_.info.find(Upper(words[i]));
      if (it != journal_.info.end()) answer += it->first + "=" + it->second + "\r\n";
    }
    return answer;
  }
  if (command == "sklen") return Sklen(words, refused);
  refused = true;
  return "Unknown command";
}

// SKLEN first last format mode: mode 0 the display text, 1 the data text of the receipts.
std::string JournalSide::Sklen(const std::vector<std::string>& args, bool& refused) {
  long first = 0, last = 0;
  refused = true;
  // args[0] is the command word, and the format word args[3] is not checked. The range is
  // inclusive, and first must not exceed last.
  if (args.size() != 5 || !ParseNumber(args[1], first) || !ParseNumber(args[2], last) ||
      (args[4] != "0" && args[4] != "1") || first > last)
    return "Invalid parameters";
  std::string answer;
  bool found = false;
  // Receipts in the range are joined in ascending number. With receipts 3, 5 and 9, "SKLEN 4 9 x
  // 1" returns the data texts of 5 and then 9.
  for (auto it = journal_.receipts.lower_bound(first);
       it != journal_.receipts.end() && it->first <= last; ++it) {
    answer += args[4] == "0" ? it->second.displayText : it->second.dataText;
    found = true;
  }
  if (!found) return "Document not found";
  refused = false;
  return answer;
}

void JournalSide::Transmit(const std::string& frame, SimLine& line) {
  // With splitAt_ set to 5, a 16-byte frame sends 5 bytes now and the other 11 through OnTick
  // after splitDelayMs_. A split of 0, or a frame no longer than the split, goes out whole.
  if (splitAt_ == 0 || splitAt_ >= frame.size()) {
    line.Send(frame);
    return;
  }
  line.Send(std::string_view(frame).substr(0, splitAt_));
  delayed_.push_back(Delayed{frame.substr(splitAt_), SteadyMs() + splitDelayMs_});
}

std::string JournalSide::Damage(const std::string& frame, JournalFault fault) const {
  std::string out = frame;
  switch (fault) {
    case JournalFault::kWrongNumber:
      // The offsets follow EncodeJournalFrame's layout: out[2] is the number digit. The CRC is
      // recomputed over header and data, so only the number is wrong.
      out[2] = out[2] == '1' ? '2' : '1';
      out.replace(out.size() - 4, 4, Hex4(JournalCrc(out.substr(2, out.size() - 6))));
      break;
    case JournalFault::kBadCrc:
      out.back() = out.back() == '0' ? '1' : '0';
      break;
    case JournalFault::kCutHeader:
      out.resize(5);  // 1B 1B and three header characters
      break;
    case JournalFault::kCutData:
      // Keeps the two 1B bytes, the header and half the data. For example, 10 data bytes make a
      // 22-byte frame, which is cut to 13 bytes.
      out.resize(8 + (out.size() - 12) / 2);
      break;
    default:
      break;
  }
  return out;
}

}  // namespace devsim
