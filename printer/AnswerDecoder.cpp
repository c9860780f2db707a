#include "printer/AnswerDecoder.h"

#include <algorithm>

#include "printer/ErrorMessages.h"
#include "printer/FrameCodec.h"

namespace printer {
namespace {

// LEN is one byte: a frame that keeps going past this many counted bytes without its end byte is
// broken, and is not read any further.
constexpr int kMaxCountedBytes = 0xFF;
constexpr int kStatusBytes = 6;
constexpr int kCheckSumBytes = 4;

const char* FieldName(AnswerField field) {
  switch (field) {
    case AnswerField::kStart:
      return "<01>";
    case AnswerField::kLen:
      return "<LEN>";
    case AnswerField::kSeq:
      return "<SEQ>";
    case AnswerField::kCmd:
      return "<CMD>";
    case AnswerField::kData:
      return "<DATA>";
    case AnswerField::kStatus:
      return "<STATUS>";
    case AnswerField::kBcc:
      return "<BCC>";
    case AnswerField::kDone:
      break;
  }
  return "";
}

std::string Mismatch(uint8_t received, uint8_t sent) {
  return "[" + HexByte(received) + "/" + HexByte(sent) + "]";
}

}  // namespace

AnswerStep AnswerDecoder::Feed(uint8_t byte) {
  switch (field_) {
    case AnswerField::kStart:
      return FeedStart(byte);
    case AnswerField::kDone:
      return outcome_;
    default:
      break;
  }
  if (field_ != AnswerField::kLen && announced_ > 0) --announced_;
  switch (field_) {
    case AnswerField::kLen:
    case AnswerField::kSeq:
    case AnswerField::kCmd:
      return FeedHeader(byte);
    case AnswerField::kData:
    case AnswerField::kStatus:
      return FeedBody(byte);
    default:
      return FeedCheckSum(byte);
  }
}

AnswerStep AnswerDecoder::FeedStart(uint8_t byte) {
  if (byte == kSyn) return AnswerStep::kBusy;
  if (byte == kNak) return Fail(peNak, "<NAK>");
  if (byte != kPreamble) return AnswerStep::kSkipped;
  field_ = AnswerField::kLen;
  return AnswerStep::kTaken;
}

AnswerStep AnswerDecoder::FeedHeader(uint8_t byte) {
  if (field_ == AnswerField::kLen) {
    len_ = byte;
    // LEN counts itself up to the 0x05; the check sum and the 0x03 follow.
    announced_ = len_ > 0x20 ? static_cast<size_t>(len_ - 0x20 - 1 + kCheckSumBytes + 1) : 0;
    field_ = AnswerField::kSeq;
  } else if (field_ == AnswerField::kSeq) {
    if (byte != seq_) return Fail(peWrongSequence, Mismatch(byte, seq_));
    field_ = AnswerField::kCmd;
  } else {
    if (byte != cmd_) return Fail(peCommandNotSupported, Mismatch(byte, cmd_));
    field_ = AnswerField::kData;
  }
  Count(byte);
  return AnswerStep::kTaken;
}

// Data runs to the 0x04 and the status to the 0x05; bytes at or below those end bytes are counted
// but not kept.
AnswerStep AnswerDecoder::FeedBody(uint8_t byte) {
  Count(byte);
  const bool data = field_ == AnswerField::kData;
  const uint8_t end = data ? kSeparator : kPostamble;
  if (byte == end) {
    if (!data && statusBytes_ != kStatusBytes) return Fail(pePacketData, "<STATUS>");
    field_ = data ? AnswerField::kStatus : AnswerField::kBcc;
    return AnswerStep::kTaken;
  }
  if (count_ > kMaxCountedBytes) return Fail(pePacketData, FieldName(field_));
  if (data) {
    if (byte > end) data_ += static_cast<char>(byte);
  } else {
    ++statusBytes_;
    if (byte > end) status_ += static_cast<char>(byte);
  }
  return AnswerStep::kTaken;
}

// Each byte above 0x03 is one hexadecimal digit plus 0x30; a byte that is no digit spoils the
// comparison ("?") without ending the field.
AnswerStep AnswerDecoder::FeedCheckSum(uint8_t byte) {
  static const char kHex[] = "0123456789ABCDEF";
  if (byte == kTerminator) return CheckFrame();
  if (checkSumBytes_ > kMaxCountedBytes) return Fail(pePacketData, "<BCC>");
  ++checkSumBytes_;
  if (byte > kTerminator) {
    int digit = byte - 0x30;
    checkSum_ += digit >= 0 && digit < 16 ? kHex[digit] : '?';
  }
  return AnswerStep::kTaken;
}

AnswerStep AnswerDecoder::CheckFrame() {
  if (count_ % 256 != len_ - 0x20) {
    return Fail(peLength, std::to_string(len_ - 32) + "/" + std::to_string(count_));
  }
  if (checkSum_.size() != kCheckSumBytes) return Fail(peChecksum, "[" + checkSum_ + "]");
  std::string computed = HexByte(sum_ >> 8) + HexByte(sum_ & 0xFF);
  if (checkSum_ != computed) return Fail(peChecksum, "[" + checkSum_ + "/" + computed + "]");
  field_ = AnswerField::kDone;
  outcome_ = AnswerStep::kComplete;
  return outcome_;
}

AnswerStep AnswerDecoder::Fail(int32_t code, std::string detail) {
  failure_ = {code, std::move(detail)};
  field_ = AnswerField::kDone;
  outcome_ = AnswerStep::kFailed;
  return outcome_;
}

void AnswerDecoder::Count(uint8_t byte) {
  ++count_;
  if (byte != kPreamble) sum_ = static_cast<uint16_t>(sum_ + byte);
}

size_t AnswerDecoder::StructureLeft() const {
  // After the data: the 0x04, six status bytes and the 0x05, the check sum and the 0x03.
  constexpr size_t kAfterData = 1 + kStatusBytes + 1 + kCheckSumBytes + 1;
  switch (field_) {
    case AnswerField::kSeq:
      return 2 + kAfterData;
    case AnswerField::kCmd:
      return 1 + kAfterData;
    case AnswerField::kData:
      return kAfterData;
    case AnswerField::kStatus:
      return static_cast<size_t>(std::max(kStatusBytes - statusBytes_, 0)) + 1 + kCheckSumBytes + 1;
    case AnswerField::kBcc:
      return static_cast<size_t>(std::max(kCheckSumBytes - checkSumBytes_, 0)) + 1;
    default:
      return 1;
  }
}

AnswerWait AnswerDecoder::Waiting() const {
  switch (field_) {
    case AnswerField::kStart:
    case AnswerField::kLen:
      return {field_, FieldName(field_), 1};
    case AnswerField::kDone:
      return {field_, FieldName(field_), 0};
    default:
      return {field_, FieldName(field_), std::max(announced_, StructureLeft())};
  }
}

AnswerFailure AnswerDecoder::Silence() const {
  switch (field_) {
    case AnswerField::kStart:
      return {peNoResponse, "<01>"};
    case AnswerField::kLen:
    case AnswerField::kSeq:
    case AnswerField::kCmd:
      return {pePacketByte, FieldName(field_)};
    case AnswerField::kDone:
      return failure_;
    default:
      return {pePacketData, FieldName(field_)};
  }
}

}  // namespace printer
