#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "printer/DataBuffer.h"

namespace printer {

// The part of an answer the decoder waits for.
enum class AnswerField { kStart, kLen, kSeq, kCmd, kData, kStatus, kBcc, kDone };

// What the decoder waits for next: the field of the next byte, its name as the failure texts
// give it ("<01>", "<LEN>", "<SEQ>", ...), and how many bytes the frame still has to come by
// what it announced so far (at least one until the frame is over).
struct AnswerWait {
  AnswerField field;
  const char* name;
  size_t bytes;
};

// What one byte did to the answer.
enum class AnswerStep {
  kSkipped,   // before the frame: a stray byte, ignored
  kBusy,      // before the frame: 0x16, the printer is still working
  kTaken,     // a byte of the frame; more has to come
  kComplete,  // the frame is over and passed its checks
  kFailed,    // the answer is broken or refused: Failure() says how
};

// A failed answer: the driver's code and the detail text that follows the code's text.
struct AnswerFailure {
  int32_t code = 0;
  std::string detail;
};

// Decodes the printer's answer to one request frame, fed one byte at a time. Pure: it neither
// reads nor waits; the transport reads as many bytes as Waiting() announces, feeds them, and asks
// Silence() for the failure when the line stays quiet. An answer is read by its end bytes (0x04,
// 0x05, 0x03), not by its LEN, which is checked at the end; a frame that never ends is cut off
// once it is longer than any LEN can describe.
class AnswerDecoder {
 public:
  // The most bytes a frame can still announce after its LEN byte: a LEN of 0xFF counts 0xDF
  // bytes from LEN to the 0x05 (LEN included), then four check-sum bytes and the 0x03.
  static constexpr size_t kMaxAnnouncedBytes = 0xFF - 0x20 - 1 + 5;

  // seq and cmd are those of the request; the answer must repeat them.
  AnswerDecoder(uint8_t seq, uint8_t cmd) : seq_(seq), cmd_(cmd) {}

  AnswerStep Feed(uint8_t byte);

  AnswerWait Waiting() const;
  // The failure for a line that falls silent now.
  AnswerFailure Silence() const;
  // Set once Feed returned kFailed.
  const AnswerFailure& Failure() const { return failure_; }
  // Whether the frame has begun (its 0x01 or a NAK came).
  bool Started() const { return field_ != AnswerField::kStart; }

  // The answer data (bytes above 0x04) and the status bytes (above 0x05) read so far.
  const TDataBuffer& Data() const { return data_; }
  const TDataBuffer& Status() const { return status_; }

 private:
  AnswerStep FeedStart(uint8_t byte);
  AnswerStep FeedHeader(uint8_t byte);
  AnswerStep FeedBody(uint8_t byte);
  AnswerStep FeedCheckSum(uint8_t byte);
  AnswerStep CheckFrame();
  AnswerStep Fail(int32_t code, std::string detail);
  // Counts a byte from LEN to the 0x05 into the frame's length and check sum.
  void Count(uint8_t byte);
  // The fewest bytes a well-formed frame still needs from the current field on.
  size_t StructureLeft() const;

  uint8_t seq_;
  uint8_t cmd_;
  AnswerField field_ = AnswerField::kStart;
  AnswerStep outcome_ = AnswerStep::kTaken;  // kComplete or kFailed once the field is kDone
  uint8_t len_ = 0;
  size_t announced_ = 0;  // bytes after LEN that LEN announces, less those taken since
  int count_ = 0;
  uint16_t sum_ = 0;
  int statusBytes_ = 0;
  int checkSumBytes_ = 0;
  std::string checkSum_;
  TDataBuffer data_;
  TDataBuffer status_;
  AnswerFailure failure_;
};

}  // namespace printer
