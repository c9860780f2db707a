/*
 * Tests the simulated journal side and its frame codec. Each request frame is built with
 * EncodeJournalFrame and passed to OnReceived. CaptureLine collects what the side sends, and its
 * Frames decodes those bytes back into frames with JournalFrameReader. The fixture sets two info
 * names and receipt 125. Unlock must send the unlock sequence before any frame is served. Faults,
 * busy time and per-command failures change the answer to the next matching frame. The last tests
 * cover loading receipt text into a ReceiptJournal.
 */
#include <gtest/gtest.h>

#include "devsim/JournalCodec.h"
#include "devsim/JournalReceipts.h"
#include "devsim/JournalSide.h"
#include "platform/Clock.h"
#include "platform/Cp1251.h"

namespace devsim {
namespace {

// Collects what the side sends; decodes the frames in it.
class CaptureLine : public SimLine {
 public:
  void Send(std::string_view bytes) override { sent += bytes; }
  // Decodes and then clears everything collected, so each call sees only the answers sent since
  // the last call. The loop stops at the first result other than kFrame, so frames after a bad CRC
  // are dropped.
  std::vector<JournalFrame> Frames() {
    JournalFrameReader reader;
    reader.Feed(sent);
    sent.clear();
    std::vector<JournalFrame> out;
    JournalFrame f;
    while (reader.Next(f) == JournalFrameReader::Result::kFrame) out.push_back(f);
    return out;
  }
  std::string sent;
};

class JournalSideTest : public ::testing::Test {
 protected:
  // Receipt 125 gets display text and data text. SKLEN requests ending in 0 fetch the display
  // text, and those ending in 1 fetch the data text.
  JournalSideTest() {
    side.SetInfo("MOD", "X1");
    side.SetInfo("FMIN", "02345678");
    side.AddReceipt(125, "DISPLAY 125\r\n", "DATA 125\r\n");
  }
  void Unlock() {
    // The unlock sequence arrives in two chunks, so the side must buffer a partial sequence across
    // calls to OnReceived.
    side.OnReceived("\r\ntesv", line);
    side.OnReceived("uk7a\r\n", line);
    ASSERT_EQ(line.sent, "\r\nUNLOCKED\r\n");
    line.sent.clear();
  }
  // Sends one frame and returns the single answer frame.
  JournalFrame Ask(int number, char type, const std::string& data) {
    side.OnReceived(EncodeJournalFrame(number, type, data), line);
    auto frames = line.Frames();
    // EXPECT rather than ASSERT because the helper returns a value. With no answer it returns an
    // empty frame so the caller's checks fail instead of indexing an empty vector.
    EXPECT_EQ(frames.size(), 1u);
    return frames.empty() ? JournalFrame{} : frames[0];
  }
  JournalSide side;
  CaptureLine line;
};

TEST(JournalCodec, CrcCheckValueAndFrameLayout) {
  // The check value is the CRC of the customary test string "123456789".
  EXPECT_EQ(JournalCrc("123456789"), 0xFEE8);
  // Layout: two ESC sync bytes, one number digit, one type letter, four digits of data length
  // ("0008" for the 8 bytes of "ping 111"), then the data, for 2+1+1+4+8 = 16 characters. Four hex
  // digits follow, which hold the CRC of everything after the sync bytes.
  std::string frame = EncodeJournalFrame(1, 'S', "ping 111");
  EXPECT_EQ(frame.substr(0, 16),
            "\x1b\x1b"
            "1S0008ping 111");
  EXPECT_EQ(frame.substr(16), Hex4(JournalCrc("1S0008ping 111")));
}

TEST(JournalCodec, ReaderSkipsForeignBytesAndFindsFramesAcrossChunks) {
  JournalFrameReader reader;
  std::string frame = EncodeJournalFrame(3, 'O', "");
  // Two ESC bytes followed by "ZZ" are not a header, so all of these bytes are kept as loose bytes
  // and are not treated as a frame start.
  reader.Feed("\x01junk\x1b\x1bZZ");  // a 1B not followed by a header is not a frame
  // The first 5 bytes are the sync and three header characters, too few to decide, so Next answers
  // kNone until the rest arrives.
  reader.Feed(frame.substr(0, 5));
  JournalFrame f;
  EXPECT_EQ(reader.Next(f), JournalFrameReader::Result::kNone);
  reader.Feed(frame.substr(5));
  ASSERT_EQ(reader.Next(f), JournalFrameReader::Result::kFrame);
  EXPECT_EQ(f.number, 3);
  EXPECT_EQ(f.type, 'O');
  // TakeLoose returns the skipped bytes unchanged and in order.
  EXPECT_EQ(reader.TakeLoose(), "\x01junk\x1b\x1bZZ");
  std::string bad = EncodeJournalFrame(4, 'S', "x");
  bad.back() ^= 1;
  reader.Feed(bad);
  EXPECT_EQ(reader.Next(f), JournalFrameReader::Result::kBadCrc);
}

TEST_F(JournalSideTest, RefusesFramesUntilUnlocked) {
  EXPECT_EQ(Ask(1, 'S', "ping 111").type, 'L');
  Unlock();
  // The answer keeps the request's number, and "ping 111" comes back as "PONG 111\r\n".
  JournalFrame f = Ask(2, 'S', "ping 111");
  EXPECT_EQ(f.type, 'S');
  EXPECT_EQ(f.number, 2);
  EXPECT_EQ(f.data, "PONG 111\r\n");
}

TEST_F(JournalSideTest, InfoAnswersTheNamesItKnowsAndRecordsTheUpload) {
  Unlock();
  // An R frame naming fields is acknowledged with O. The following Q frame's data is recorded as
  // the upload, and the answer lists only the names set in the fixture, so TYPE is left out.
  EXPECT_EQ(Ask(1, 'R', "info TYPE MOD FMIN").type, 'O');
  EXPECT_EQ(Ask(2, 'Q', "PONG 111\r\n").data, "MOD=X1\r\nFMIN=02345678\r\n");
  ASSERT_EQ(side.Commands().size(), 1u);
  EXPECT_EQ(side.Commands()[0].upload, "PONG 111\r\n");
}

TEST_F(JournalSideTest, LongAnswersSpanFramesFetchedWithO) {
  Unlock();
  // The 13 bytes of "DISPLAY 125\r\n" are split 4, 4, 4, 1. The first answer is P, and the O
  // requests numbered 2, 3 and 4 return P, P and Q, which leaves number at 5.
  side.SetAnswerFrameSize(4);
  JournalFrame f = Ask(1, 'S', "SKLEN 125 125 010 0");
  EXPECT_EQ(f.type, 'P');
  std::string answer = f.data;
  int number = 2;
  while (f.type != 'Q') answer += (f = Ask(number++, 'O', "")).data;
  EXPECT_EQ(answer, "DISPLAY 125\r\n");
  EXPECT_EQ(number, 5);  // 13 bytes in frames of 4: P, P, P, Q
}

TEST_F(JournalSideTest, RefusesUnknownReceiptsAndCommandsWithAReason) {
  Unlock();
  JournalFrame f = Ask(1, 'S', "SKLEN 7 7 010 1");
  EXPECT_EQ(f.type, 'L');
  // A refusal carries its reason as the L frame's data.
  EXPECT_EQ(f.data, "Document not found");
  EXPECT_EQ(Ask(2, 'S', "format c:").type, 'L');
  EXPECT_EQ(Ask(3, 'S', "SKLEN 125 125 010 1").data, "DATA 125\r\n");
}

TEST_F(JournalSideTest, ARepeatedFrameGetsTheSameAnswerWithoutActingTwice) {
  Unlock();
  side.SetAnswerFrameSize(4);
  Ask(1, 'S', "SKLEN 125 125 010 0");
  JournalFrame first = Ask(2, 'O', "");
  // Repeating number 2 replays "LAY " without advancing. Number 3 then gets the third chunk,
  // "125\r", not the fourth.
  JournalFrame again = Ask(2, 'O', "");
  EXPECT_EQ(again.data, first.data);
  EXPECT_EQ(Ask(3, 'O', "").data, "125\r");
}

TEST_F(JournalSideTest, InjectedFaultsShapeTheAnswers) {
  Unlock();
  struct Case {
    JournalFault fault;
    std::string expectPrefix;  // the raw answer starts so
    size_t rawSize;            // 0: a whole frame
  };
  std::string ping = EncodeJournalFrame(5, 'S', "PONG 111\r\n");
  std::string answer1 = EncodeJournalFrame(1, 'S', "PONG 111\r\n");
  // Expected answers are numbered 1 because the request is frame 1. kCutHeader sends 5 bytes: the
  // two sync bytes and three header characters. kCutData sends 13 bytes: the 8 header bytes and 5
  // of the 10 data bytes.
  std::vector<Case> cases = {
      {JournalFault::kRefuse, EncodeJournalFrame(1, 'L', "Refused"), 0},
      {JournalFault::kBusy, EncodeJournalFrame(1, 'M', ""), 0},
      {JournalFault::kRetry, EncodeJournalFrame(1, 'N', ""), 0},
      {JournalFault::kSilence, "", 0},
      {JournalFault::kCutHeader, answer1, 5},  // sync and three header characters
      {JournalFault::kCutData, answer1, 13},   // header and half the data
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    side.InjectFault(c.fault);
    side.OnReceived(EncodeJournalFrame(1, 'S', "ping 111"), line);
    // A rawSize of 0 compares the whole expected text, and any other value compares only that many
    // leading bytes.
    EXPECT_EQ(line.sent, c.rawSize ? c.expectPrefix.substr(0, c.rawSize) : c.expectPrefix);
    line.sent.clear();
    // A frame with a new number after each fault shows that the fault hit only one answer.
    side.OnReceived(EncodeJournalFrame(9, 'S', "ping 1"), line);  // a fresh frame: no fault left
    EXPECT_EQ(line.Frames().at(0).type, 'S');
  }
  side.InjectFault(JournalFault::kWrongNumber);
  EXPECT_EQ(Ask(4, 'S', "ping 111").number, 1);
  side.InjectFault(JournalFault::kBadCrc);
  side.OnReceived(EncodeJournalFrame(5, 'S', "ping 111"), line);
  std::string bad = line.sent;
  line.sent.clear();
  // Everything except the four CRC characters matches the correct answer, so only the checksum was
  // spoiled.
  EXPECT_EQ(bad.substr(0, bad.size() - 4), ping.substr(0, ping.size() - 4));
  EXPECT_NE(bad, ping);
}

TEST_F(JournalSideTest, CommandFaultsHitOnlyMatchingCommands) {
  Unlock();
  // The match is on the command text: "010 0" is served normally, and the request containing "010
  // 1" gets no answer at all.
  side.FailCommand("010 1", JournalFault::kSilence);
  EXPECT_EQ(Ask(1, 'S', "SKLEN 125 125 010 0").type, 'S');
  side.OnReceived(EncodeJournalFrame(2, 'S', "SKLEN 125 125 010 1"), line);
  EXPECT_EQ(line.sent, "");
}

TEST_F(JournalSideTest, BusyLastsTheChosenTimeOnTheClockInForce) {
  // The ScopedClock makes the side read time from the virtual clock. Busy answers M through 59999
  // ms and ends exactly at 60000.
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  Unlock();
  side.BusyFor(60000);
  EXPECT_EQ(Ask(1, 'S', "ping 111").type, 'M');
  clock.Advance(59999);
  EXPECT_EQ(Ask(1, 'S', "ping 111").type, 'M');
  clock.Advance(1);
  EXPECT_EQ(Ask(1, 'S', "ping 111").type, 'S');
}

TEST_F(JournalSideTest, FrameWithBadCrcIsAnsweredWithRetryRequest) {
  Unlock();
  std::string frame = EncodeJournalFrame(1, 'S', "ping 111");
  // The last CRC character is swapped between '0' and '1', which always makes it differ, so the
  // checksum cannot match. The side answers N to ask for the frame again.
  frame.back() = frame.back() == '0' ? '1' : '0';
  side.OnReceived(frame, line);
  EXPECT_EQ(line.Frames().at(0).type, 'N');
}

TEST_F(JournalSideTest, UnlockAnswerCanBeChangedOrWithheld) {
  side.SetUnlockAnswer("\r\nOK\r\n");
  // The whole unlock sequence in one chunk also counts once.
  side.OnReceived("\r\ntesvuk7a\r\n", line);
  EXPECT_EQ(line.sent, "\r\nOK\r\n");
  EXPECT_EQ(side.UnlockCount(), 1);
}

TEST(JournalReceipts, LoadsReceiptsAndIdentityFromText) {
  ReceiptJournal journal;
  std::string error;
  ASSERT_TRUE(
      LoadJournalText("# demo\n"
                      "@device FMIN = 02345678\n"
                      "@receipt 12\r\n"
                      "@display\n"
                      "  КАСОВ БОН\n"
                      "@@ at sign\n"
                      "@data\n"
                      "=header\n"
                      "@end\n"
                      "\n"
                      "@receipt 13\n"
                      "@data\n"
                      "x\n",
                      journal, &error))
      << error;
  EXPECT_EQ(journal.info.at("FMIN"), "02345678");
  EXPECT_EQ(journal.receipts.at(12).displayText,
            "  " + platform::Cp("КАСОВ БОН") + "\r\n@ at sign\r\n");
  EXPECT_EQ(journal.receipts.at(12).dataText, "=header\r\n");
  EXPECT_EQ(journal.receipts.at(13).displayText, "");
  EXPECT_EQ(journal.receipts.at(13).dataText, "x\r\n");
}

TEST(JournalReceipts, RejectsMalformedFilesNamingTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case& c : std::vector<Case>{
           {"stray text\n", "line 1: text outside @display or @data"},
           {"@receipt 1\n@display\nx\n@receipt 1\n", "line 4: receipt 1 appears twice"},
           {"@receipt abc\n", "line 1: @receipt needs a receipt number"},
           {"@data\n", "line 1: @data before @receipt"},
           {"@bogus\n", "line 1: unknown directive @bogus"},
           {"@device MOD\n", "line 1: @device needs NAME=value"},
       }) {
    ReceiptJournal journal;
    journal.receipts[1] = {};
    std::string error;
    EXPECT_FALSE(LoadJournalText(c.text, journal, &error));
    EXPECT_EQ(error, c.error);
    // A failed load leaves the receipts already in the journal as they were.
    EXPECT_EQ(journal.receipts.size(), 1u);  // unchanged
  }
}

TEST(JournalReceipts, TextThatIsNotUtf8IsTakenAsCp1251) {
  ReceiptJournal journal;
  // Bytes that are not valid UTF-8 are kept as they are, and only the CRLF line ending is added.
  ASSERT_TRUE(LoadJournalText("@receipt 1\n@display\n\xca\xc0\n", journal));
  EXPECT_EQ(journal.receipts.at(1).displayText, "\xca\xc0\r\n");
}

}  // namespace
}  // namespace devsim
