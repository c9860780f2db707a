// The answer decoder alone: byte streams in, what it waits for and how the answer ends out.
#include <gtest/gtest.h>

#include "AnswerFrames.h"
#include "printer/AnswerDecoder.h"

using namespace printer;
using printer_test::AnswerFrame;
using printer_test::StatusWith;

namespace {

// The decoder is built to expect these two bytes. Failure details show the received value before
// the expected one: kSeq + 1 gives "[25/24]" and a CMD of 0x30 gives "[30/31]".
constexpr uint8_t kSeq = 0x24;
constexpr uint8_t kCmd = 0x31;

struct Outcome {
  AnswerStep step = AnswerStep::kTaken;
  // If every byte is fed and the answer never ends, fed equals the input size and step keeps the
  // last result Feed returned.
  size_t fed = 0;  // bytes fed up to and including the one that ended the answer
};

// Feeds the bytes until the answer ends.
Outcome FeedAll(AnswerDecoder& decoder, const std::string& bytes) {
  // FeedAll stops at the first kComplete or kFailed, so bytes after the end never reach the
  // decoder. This lets fed show exactly which byte ended the answer.
  Outcome out;
  for (char c : bytes) {
    ++out.fed;
    out.step = decoder.Feed(static_cast<uint8_t>(c));
    if (out.step == AnswerStep::kComplete || out.step == AnswerStep::kFailed) break;
  }
  return out;
}

// By default the frame carries data "1,2" and a status with no flags set, which the decoder should
// complete.
std::string Ok(const std::string& data = "1,2", const std::string& status = StatusWith({})) {
  return AnswerFrame(kSeq, kCmd, data, status);
}

// Check-sum bytes (digit + 0x30) as the hexadecimal digits the failure texts show.
std::string Digits(std::string sumBytes) {
  // AnswerFrame writes each check-sum nibble as 0x30 plus its value, so subtracting 0x30 indexes
  // the digit table. For example, 0x3A becomes 'A' and 0x30 becomes '0'.
  for (char& c : sumBytes) c = "0123456789ABCDEF"[c - 0x30];
  return sumBytes;
}

}  // namespace

TEST(AnswerDecoder, HowAnswersEnd) {
  const std::string ok = Ok();
  const size_t n = ok.size();
  // The four check-sum bytes sit just before the closing 0x03, at positions n-5 to n-2.
  const std::string sum = Digits(ok.substr(n - 5, 4));
  std::string badSum = ok;
  // Toggling the last digit between 0x3F and 0x30 changes it whatever the computed sum was.
  badSum[n - 2] = badSum[n - 2] == 0x3F ? 0x30 : 0x3F;
  std::string longer = ok;
  // For data "1,2", LEN is 0x20 + 14 (LEN, SEQ, CMD, 3 data bytes, 0x04, 6 status bytes, 0x05).
  // Raising it by one declares 15 bytes against the 14 that arrive, which is the "15/14" detail.
  // LEN 0x10 gives 0x10 - 0x20 = -16.
  longer[1] = static_cast<char>(longer[1] + 1);
  // LEN 0x30, the expected SEQ and CMD, then data that never reaches 0x04. As the case shows, the
  // decoder gives up at the 257th byte fed.
  const std::string babble =
      std::string("\x01\x30") + char(kSeq) + char(kCmd) + std::string(400, 'z');
  // The frame runs up to its 0x05, and the check sum then never meets the closing 0x03. It fails
  // with <BCC> 257 bytes after the 0x05.
  const std::string endlessSum = ok.substr(0, n - 5) + std::string(400, '0');
  // A well-formed status has six bytes. With five or seven, the 0x05 that ends the status is the
  // byte that fails, which is why fed is size - 5: the check sum and the 0x03 never get read.
  const std::string fiveStatus = Ok("1", std::string(5, '\x80'));
  const std::string sevenStatus = Ok("1", std::string(7, '\x80'));
  const struct {
    const char* name;
    std::string bytes;
    AnswerStep step;
    int32_t code;  // of a failure
    std::string detail;
    size_t fed;  // up to the byte that ended the answer
  } cases[] = {
      {"whole answer", ok, AnswerStep::kComplete, 0, "", n},
      {"busy and stray bytes first", "\x16\x16\x02\xFFz" + ok, AnswerStep::kComplete, 0, "", n + 5},
      {"bytes after the end are left", ok + "\x01xyz", AnswerStep::kComplete, 0, "", n},
      {"NAK", "\x15" + ok, AnswerStep::kFailed, 106, "<NAK>", 1},
      {"NAK inside the frame is data", Ok("a,\x15"), AnswerStep::kComplete, 0, "", n},
      {"wrong SEQ", AnswerFrame(kSeq + 1, kCmd, "1"), AnswerStep::kFailed, 109, "[25/24]", 3},
      {"wrong CMD", AnswerFrame(kSeq, 0x30, "1"), AnswerStep::kFailed, 132, "[30/31]", 4},
      {"five status bytes", fiveStatus, AnswerStep::kFailed, 105, "<STATUS>",
       fiveStatus.size() - 5},
      {"seven status bytes", sevenStatus, AnswerStep::kFailed, 105, "<STATUS>",
       sevenStatus.size() - 5},
      {"bad check sum", badSum, AnswerStep::kFailed, 111,
       "[" + Digits(badSum.substr(n - 5, 4)) + "/" + sum + "]", n},
      {"short check sum", ok.substr(0, n - 3) + "\x03", AnswerStep::kFailed, 111,
       "[" + sum.substr(0, 2) + "]", n - 2},
      {"LEN one too many", longer, AnswerStep::kFailed, 112, "15/14", n},
      {"LEN below 0x20", "\x01\x10" + ok.substr(2), AnswerStep::kFailed, 112, "-16/14", n},
      {"data that never ends", babble, AnswerStep::kFailed, 105, "<DATA>", 1 + 255 + 1},
      {"check sum that never ends", endlessSum, AnswerStep::kFailed, 105, "<BCC>", n - 5 + 257},
  };
  // Each case gets a fresh decoder. Whatever the outcome, an ended answer must report that it
  // waits for nothing (kDone, 0 bytes).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerDecoder decoder(kSeq, kCmd);
    Outcome out = FeedAll(decoder, c.bytes);
    EXPECT_EQ(out.step, c.step);
    EXPECT_EQ(out.fed, c.fed);
    EXPECT_EQ(decoder.Waiting().field, AnswerField::kDone);
    EXPECT_EQ(decoder.Waiting().bytes, 0u);
    // A byte fed after the end returns the same step and leaves Failure unchanged, which the next
    // two checks confirm.
    EXPECT_EQ(decoder.Feed(0x01), c.step);  // an ended answer stays ended
    EXPECT_EQ(decoder.Failure().code, c.code);
    EXPECT_EQ(decoder.Failure().detail, c.detail);
  }
}

// The failure detail is "[received/computed]". Since 0x7F is no digit byte, it shows as '?' in
// place of the last received digit.
TEST(AnswerDecoder, CheckSumFailureNamesBothSums) {
  std::string frame = Ok("ok");
  const std::string sent = Digits(frame.substr(frame.size() - 5, 4));
  frame[frame.size() - 2] = 0x7F;  // no hexadecimal digit at all
  AnswerDecoder decoder(kSeq, kCmd);
  ASSERT_EQ(FeedAll(decoder, frame).step, AnswerStep::kFailed);
  EXPECT_EQ(decoder.Failure().detail, "[" + sent.substr(0, 3) + "?/" + sent + "]");
}

TEST(AnswerDecoder, KeepsDataAndStatusAboveTheirEndBytes) {
  AnswerDecoder decoder(kSeq, kCmd);
  // A status with the flag the texts name [2/3] set, so the status bytes are not all alike.
  std::string status = StatusWith({{2, 3}});
  status[4] = 0x05 - 1;  // a status byte at or below 0x05 is counted, not kept
  ASSERT_EQ(FeedAll(decoder, Ok(std::string("a\x02\x01") + "b,c", status)).step,
            AnswerStep::kComplete);
  // 0x02 and 0x01 lie below the 0x04 that ends the data, so they are dropped from Data while the
  // frame length still counts them. Only "ab,c" remains.
  EXPECT_EQ(decoder.Data(), "ab,c");
  EXPECT_EQ(decoder.Status(), status.substr(0, 4) + status.substr(5));
}

// After LEN the decoder announces exactly the rest of a well-formed frame, so the transport can
// wait for all of it at once and reads nothing past its end.
TEST(AnswerDecoder, AnnouncesTheRestOfTheFrame) {
  // Empty, short and 200-byte data. With 200 bytes, LEN is 0x20 + 211, which still fits in one
  // byte.
  for (const std::string& data : {std::string(), std::string("1,2,3"), std::string(200, 'x')}) {
    const std::string frame = Ok(data);
    AnswerDecoder decoder(kSeq, kCmd);
    EXPECT_EQ(decoder.Waiting().field, AnswerField::kStart);
    EXPECT_EQ(decoder.Waiting().bytes, 1u);
    decoder.Feed(0x01);
    EXPECT_EQ(decoder.Waiting().field, AnswerField::kLen);
    EXPECT_EQ(decoder.Waiting().bytes, 1u);
    // From LEN up to the last check-sum byte, each byte is taken and the announcement shrinks by
    // one. For a 20-byte frame it reads 18 after LEN and 1 after the last check-sum digit, leaving
    // only the 0x03.
    for (size_t i = 1; i + 1 < frame.size(); ++i) {
      ASSERT_EQ(decoder.Feed(static_cast<uint8_t>(frame[i])), AnswerStep::kTaken) << i;
      ASSERT_EQ(decoder.Waiting().bytes, frame.size() - 1 - i) << i;
    }
  }
}

// Ok("12") is 19 bytes. The silence code is 103 before the preamble, 104 in LEN, SEQ and CMD, and
// 105 in the data, status and check sum; the detail is the field's name.
TEST(AnswerDecoder, WhatItWaitsForAndTheSilenceFailure) {
  const std::string ok = Ok("12");  // 01 LEN SEQ CMD '1' '2' 04 status(6) 05 bcc(4) 03
  const struct {
    const char* name;
    std::string fed;
    AnswerField field;
    const char* fieldName;
    size_t bytes;
    int32_t silenceCode;
  } cases[] = {
      {"nothing yet", "", AnswerField::kStart, "<01>", 1, 103},
      {"busy bytes", "\x16\x16", AnswerField::kStart, "<01>", 1, 103},
      {"preamble", "\x01", AnswerField::kLen, "<LEN>", 1, 104},
      {"LEN", ok.substr(0, 2), AnswerField::kSeq, "<SEQ>", ok.size() - 2, 104},
      {"SEQ", ok.substr(0, 3), AnswerField::kCmd, "<CMD>", ok.size() - 3, 104},
      {"data", ok.substr(0, 5), AnswerField::kData, "<DATA>", ok.size() - 5, 105},
      {"status", ok.substr(0, 9), AnswerField::kStatus, "<STATUS>", ok.size() - 9, 105},
      {"check sum", ok.substr(0, ok.size() - 2), AnswerField::kBcc, "<BCC>", 2, 105},
      // LEN too small to describe any frame: the fewest bytes a frame still needs.
      {"LEN 0x00", std::string("\x01\x00", 2), AnswerField::kSeq, "<SEQ>", 15, 104},
      {"LEN 0x21", "\x01\x21", AnswerField::kSeq, "<SEQ>", 15, 104},
      {"LEN 0x21, into the status", "\x01\x21" + ok.substr(2, 9), AnswerField::kStatus, "<STATUS>",
       2 + 1 + 5, 105},
      {"LEN 0xFF", "\x01\xFF", AnswerField::kSeq, "<SEQ>", AnswerDecoder::kMaxAnnouncedBytes, 104},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerDecoder decoder(kSeq, kCmd);
    // None of these prefixes may end the answer. A LEN that cannot describe a frame does not fail
    // here, it only changes what is announced.
    EXPECT_NE(FeedAll(decoder, c.fed).step, AnswerStep::kFailed);
    AnswerWait wait = decoder.Waiting();
    EXPECT_EQ(wait.field, c.field);
    EXPECT_STREQ(wait.name, c.fieldName);
    EXPECT_EQ(wait.bytes, c.bytes);
    EXPECT_EQ(decoder.Silence().code, c.silenceCode);
    EXPECT_EQ(decoder.Silence().detail, c.fieldName);
  }
  // LEN - 0x20 counts the bytes from LEN to 0x05. After LEN, the frame still needs LEN - 0x20 - 1
  // of them plus four check-sum digits and 0x03. For LEN 0xFF that is 222 + 5 = 227, the largest
  // announcement. The smallest, 15, comes from SEQ, CMD, 0x04, six status bytes, 0x05, four digits
  // and 0x03.
  EXPECT_EQ(AnswerDecoder::kMaxAnnouncedBytes, 0xFFu - 0x20 - 1 + 5);
}
