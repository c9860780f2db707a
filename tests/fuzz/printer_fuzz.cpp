// Whatever bytes the printer sends, the answer decoder must not crash, must never ask for more
// bytes than a frame can hold, and must end every answer it has begun within the bytes a frame
// can have. The first two input bytes are the request's SEQ and CMD (so that answers which match
// them are reachable); the rest is the line.
#include <cstdint>
#include <cstdlib>

#include "printer/AnswerDecoder.h"
#include "printer/ErrorMessages.h"

using printer::AnswerDecoder;
using printer::AnswerField;
using printer::AnswerStep;

namespace {

// The preamble, LEN, 255 counted bytes at most, then 256 check-sum bytes at most and the 0x03.
constexpr size_t kMaxFrameBytes = 1 + 1 + 255 + 257 + 1;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  AnswerDecoder decoder(data[0], data[1]);
  size_t frameBytes = 0;
  bool ended = false;
  for (size_t i = 2; i < size && !ended; ++i) {
    const printer::AnswerWait wait = decoder.Waiting();
    Check(wait.bytes >= 1 && wait.bytes <= AnswerDecoder::kMaxAnnouncedBytes);
    Check(wait.field != AnswerField::kDone);
    Check(!printer::ErrorText(decoder.Silence().code).empty());
    const AnswerStep step = decoder.Feed(data[i]);
    if (decoder.Started()) Check(++frameBytes <= kMaxFrameBytes);
    ended = step == AnswerStep::kComplete || step == AnswerStep::kFailed;
  }
  if (!ended) return 0;
  Check(decoder.Waiting().field == AnswerField::kDone && decoder.Waiting().bytes == 0);
  Check(decoder.Data().size() <= 255 && decoder.Status().size() <= 255);
  if (decoder.Feed(0x01) == AnswerStep::kComplete) {
    Check(decoder.Status().size() <= 6);
  } else {
    Check(!printer::ErrorText(decoder.Failure().code).empty());
  }
  return 0;
}
