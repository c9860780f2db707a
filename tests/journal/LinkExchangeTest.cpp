/*
 * Tests TMorlanComm's frame exchanges against a simulated journal device on port 3. The fixture
 * opens and unlocks the link before every test. Each test scripts the device side with faults,
 * busy or silent spells, or a responder that replaces its answers, then checks the frames the
 * device received, the time on dev.Now() and LastErrorText. A frame is two 0x1B sync bytes, then a
 * one-digit hex number, a type letter and four hex length digits. The data follows, and four hex
 * checksum digits over header and data end the frame.
 */
#include <gtest/gtest.h>

#include <climits>

#include "devsim/JournalCodec.h"
#include "journal/LinkCrc.h"
#include "journal/LinkText.h"
#include "journal/MemoryJournalDevice.h"
#include "journal/MorlanCommUnit.h"
#include "serial/MyCPort.h"

namespace journal {
namespace {

using devsim::JournalFault;

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT in SetUp stops the test if the link cannot open or unlock, so no test body runs on a
    // dead link.
    ASSERT_TRUE(link.Open(3, 2)) << link.LastErrorText;
    ASSERT_TRUE(link.Unlock()) << link.LastErrorText;
  }
  // Runs a command without upload data; its answer is left in `data`.
  bool Run(const std::string& command, std::string& data) {
    // ExecuteCommand uploads whatever data holds, so it is cleared first; start is taken here so
    // Elapsed measures this command alone.
    data.clear();
    start = dev.Now();
    return link.ExecuteCommand(command, data);
  }
  int64_t Elapsed() { return dev.Now() - start; }
  // The last frame number used; the device's next answer must carry Sequence() + 1.
  int Sequence() const { return link.Sequence; }
  std::vector<std::string> Lines() { return journal::SplitLines(link.LastErrorText); }

  MemoryJournalDevice dev;
  TMorlanComm link;
  int64_t start = 0;
};

// A new link's first exchange is numbered 1, and the command goes in an S frame whose length 0008
// is the eight bytes of ping 111.
TEST_F(LinkTest, FirstCommandOfANewLinkIsPing111InFrameOne) {
  std::string data;
  ASSERT_TRUE(Run("ping 111", data));
  EXPECT_EQ(data, "PONG 111\r\n");
  auto frames = dev.side->FramesReceived();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0],
            "\x1b\x1b"
            "1S0008ping 111" +
                HexDigits(LinkCrc("1S0008ping 111"), 4));
}

TEST_F(LinkTest, FrameNumbersRun1To15ThenStartAgainAt1) {
  std::string data;
  // Seventeen exchanges: the numbers run 1 to F, then 0 is skipped and counting goes on at 1 and
  // 2.
  for (int i = 0; i < 17; ++i) ASSERT_TRUE(Run("ping 1", data));
  auto frames = dev.side->FramesReceived();
  std::string numbers;
  // Index 2, just after the two sync bytes, is the frame number.
  for (const auto& f : frames) numbers += f[2];
  EXPECT_EQ(numbers, "123456789ABCDEF12");
}

TEST_F(LinkTest, UploadGoesOutInPacketsOf512AfterTheDevicesO) {
  std::string data(1200, 'u');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 26);
  std::string upload = data;
  // Non-empty data is uploaded, and the answer replaces it. The command goes in an R frame, then
  // the 1200 bytes follow in P packets of 0x200 = 512 and a last Q packet of 0xB0 = 176, since 512
  // + 512 + 176 = 1200.
  ASSERT_TRUE(link.ExecuteCommand("info MOD", data)) << link.LastErrorText;
  EXPECT_EQ(data, "MOD=X1\r\n");
  auto frames = dev.side->FramesReceived();
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0].substr(2, 6), "1R0008");
  EXPECT_EQ(frames[1].substr(2, 6), "2P0200");
  EXPECT_EQ(frames[2].substr(2, 6), "3P0200");
  EXPECT_EQ(frames[3].substr(2, 6), "4Q00B0");
  EXPECT_EQ(dev.side->Commands().at(0).upload, upload);
}

TEST_F(LinkTest, MultiFrameAnswersAreFetchedWithOAndJoined) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + "\r\n";
  dev.side->AddReceipt(9, text, "");
  // About 2890 bytes of text in 100-byte answer frames need some 29 frames, each after the first
  // fetched by its own request, so the device receives more than 20 frames.
  dev.side->SetAnswerFrameSize(100);
  dev.side->SetAnswerTypes('R', 'S');
  std::string data;
  ASSERT_TRUE(Run("SKLEN 9 9 010 0", data)) << link.LastErrorText;
  EXPECT_EQ(data, text);
  EXPECT_GT(dev.side->FramesReceived().size(), 20u);
}

TEST_F(LinkTest, FifthRetryRequestEndsTheExchangeOtherFailuresDoNotResetTheCount) {
  // The faults come in order: two retry requests, a bad checksum, then three more retries. The
  // fifth retry ends the exchange, and the bad checksum between them does not reset the count.
  dev.side->InjectFault(JournalFault::kRetry, 2);
  dev.side->InjectFault(JournalFault::kBadCrc, 1);
  dev.side->InjectFault(JournalFault::kRetry, 3);
  std::string data;
  EXPECT_FALSE(Run("ping 111", data));
  // The nine characters of checksum detail depend on the damaged frame, so the expected text
  // copies them from the actual one.
  EXPECT_EQ(link.LastErrorText,
            "Device respond with retry request [Rtr1]\r\n"
            "Device respond with retry request [Rtr2]\r\n"
            "Error in packet. Invalid checksum. [" +
                link.LastErrorText.substr(link.LastErrorText.find("checksum. [") + 11, 9) +
                "] [R]1S000APONG 111\r\n\r\n"
                "Device respond with retry request [Rtr3]\r\n"
                "Device respond with retry request [Rtr4]\r\n"
                "Device respond with retry request [Rtr5]\r\n"
                "Communication error. [CMD:ping]Send command Fail");
  // Every repetition kept the exchange's number.
  for (const auto& f : dev.side->FramesReceived()) EXPECT_EQ(f[2], '1');
}

TEST_F(LinkTest, BusyStretchesTheExchangeTo60SecondsFromItsStart) {
  std::string data;
  // Busy answers keep the exchange going until 60 s from its start. Busy for 59 s is outlasted;
  // busy for 120 s is not, and that exchange ends between 60 and 61 s.
  dev.side->BusyFor(59000);
  EXPECT_TRUE(Run("ping 111", data)) << link.LastErrorText;
  EXPECT_GE(Elapsed(), 59000);

  dev.side->BusyFor(120000);
  EXPECT_FALSE(Run("ping 111", data));
  EXPECT_GE(Elapsed(), 60000);
  EXPECT_LT(Elapsed(), 61000);
  // This count includes the frames of both runs; 60 s at one attempt every 300 ms gives about 200.
  size_t busyAttempts = dev.side->FramesReceived().size();
  EXPECT_GT(busyAttempts, 150u);  // one every 300 ms
}

TEST_F(LinkTest, SilentDeviceEndsAnExchangeAfterALittleMoreThan2sWithOneLine) {
  std::string data;
  ASSERT_TRUE(Run("ping 111", data));  // leaves a trace of the last frame
  dev.side->SetSilent(true);
  data.clear();
  EXPECT_FALSE(Run("SKLEN 5 5 010 0", data));
  EXPECT_GE(Elapsed(), 2000);
  EXPECT_LT(Elapsed(), 2400);
  // The timeout line quotes the last frame received, the earlier ping's answer. Its length 000A is
  // the ten bytes of PONG 111\r\n, and the line join follows that text's own break.
  EXPECT_EQ(link.LastErrorText,
            "Device does not respond. Timeout! (Wait SYNC) [R]1S000APONG 111\r\n\r\n"
            "Communication error. [CMD:SKLEN]Send command Fail");
  EXPECT_TRUE(data.empty());
}

TEST_F(LinkTest, RefusalEndsTheCommandAtOnceWithTheDevicesTextAndTheRawFrame) {
  std::string data;
  // Receipt 7 was never added, so the device refuses with an L frame and the command ends without
  // the frame being sent again.
  EXPECT_FALSE(Run("SKLEN 7 7 010 0", data));
  EXPECT_EQ(link.LastErrorText,
            "Device cancel data receiving. Document not found (1L0012Document not found)\r\n"
            "Communication error. [CMD:SKLEN]Send command Fail");
  EXPECT_EQ(dev.side->FramesReceived().size(), 1u);
}

TEST_F(LinkTest, DamagedAnswersAreReportedAndTheSameFrameIsSentAgain) {
  struct Case {
    JournalFault fault;
    std::string line;  // the start of the one error line the damage leaves
  };
  // In [3/6] and [5/10], 3 of the 6 header bytes and 5 of the 10 data bytes of PONG 111\r\n had
  // arrived.
  for (const Case& c : std::vector<Case>{
           {JournalFault::kWrongNumber, "Device respond with wrong frame. [R]["},
           {JournalFault::kBadCrc, "Error in packet. Invalid checksum. ["},
           {JournalFault::kCutHeader, "Invalid responce from device. Timeout (Read HEADER [3/6])"},
           {JournalFault::kCutData, "Invalid responce from device. Timeout! (Read DATA [5/10])"},
       }) {
    SCOPED_TRACE(c.line);
    // Each fault damages one answer only, so the repeated frame succeeds and the exchange still
    // returns true.
    dev.side->InjectFault(c.fault);
    // ExchangeFrame is called directly, so LastErrorText holds only the damage line, with no
    // command tag after it.
    TMorlanComm& l = link;
    char type = 0;
    std::string answer;
    size_t before = dev.side->FramesReceived().size();
    ASSERT_TRUE(l.ExchangeFrame('S', "ping 111", type, answer));
    EXPECT_EQ(answer, "PONG 111\r\n");
    EXPECT_EQ(l.LastErrorText.substr(0, c.line.size()), c.line);
    EXPECT_EQ(journal::SplitLines(l.LastErrorText).size(), 1u);
    auto frames = dev.side->FramesReceived();
    ASSERT_EQ(frames.size(), before + 2);
    EXPECT_EQ(frames[before], frames[before + 1]);  // the same frame, the same number
  }
}

// The error line quotes the received header whole, NUL bytes included, as it quotes any other.
TEST_F(LinkTest, AHeaderWithANulByteIsQuotedWhole) {
  // The literal is split because \0 written next to the digits would form one longer octal escape.
  // The explicit length 6 keeps the NUL, where the pointer-only constructor would stop.
  const std::string header(
      "1\0"
      "0001",
      6);
  dev.line->SetResponder([header](platform::MemorySerialLine& l, const std::string& w) {
    // Answers each 4-byte write, the checksum that ends a frame, with a header whose type byte is
    // NUL.
    if (w.size() == 4) l.Feed("\x1b\x1b" + header + "x0000");
  });
  char type = 0;
  std::string answer;
  EXPECT_FALSE(link.ExchangeFrame('S', "ping 111", type, answer));
  EXPECT_EQ(Lines().front(),
            "Invalid responce from device. Invalid TYPE [" + header + "] [R]" + header);
}

TEST_F(LinkTest, WrongFrameNumberDetailNamesBothNumbers) {
  dev.side->InjectFault(JournalFault::kWrongNumber);
  std::string data;
  ASSERT_TRUE(Run("ping 111", data));
  // The failed attempt's line stays until the next exchange begins.
  EXPECT_EQ(link.LastErrorText, "Device respond with wrong frame. [R][1/2]");
  // Now every answer has a wrong number; with 10 ms latency, repeats fill the 2 s exchange more
  // than a hundred times.
  dev.side->InjectFault(JournalFault::kWrongNumber, INT_MAX);
  dev.SetLatency(10);
  EXPECT_FALSE(Run("ping 111", data));
  EXPECT_GE(Elapsed(), 2000);
  EXPECT_GT(Lines().size(), 100u);
  // The first figure in brackets is the exchange's own number: 1 in the first run and 2 here.
  EXPECT_EQ(Lines().front(), "Device respond with wrong frame. [R][2/1]");
  EXPECT_EQ(Lines().back(), "Communication error. [CMD:ping]Send command Fail");
  EXPECT_LT(Elapsed(), 2400);
}

// The device's answer frame begins just inside the exchange's 2 s and its bytes keep coming.
TEST_F(LinkTest, AFrameThatBeginsInTimeIsReadToItsEnd) {
  struct Case {
    std::string data;
    int64_t gapMs;  // between the answer's data bytes
    bool ok;
    int64_t maxMs;  // the exchange ends by then
  };
  for (const Case& c : std::vector<Case>{
           {"PONG 111\r\n", 10, true, 2400},
           // A device that trickles a long frame cannot hold the link for long.
           {std::string(3000, 'x'), 90, false, 3500},
       }) {
    SCOPED_TRACE(c.gapMs);
    // Sequence() + 1 is the number this exchange will use, so the link accepts the answer.
    std::string frame = devsim::EncodeJournalFrame(Sequence() + 1, 'S', c.data);
    auto seen = std::make_shared<size_t>(0);
    dev.line->SetResponder([seen, frame, c](platform::MemorySerialLine& l, const std::string& w) {
      *seen += w.size();
      // Waits for the whole ping frame: 2 sync, 6 header, 8 data and 4 checksum bytes make 20,
      // counted across separate writes.
      if (*seen < 2 + 6 + 8 + 4) return;
      // The sync and header bytes arrive at 1950 ms, inside the 2 s wait, and each later byte
      // comes gapMs after the one before.
      l.FeedAfter(1950, frame.substr(0, 8));
      for (size_t i = 8; i < frame.size(); ++i)
        l.FeedAfter(1950 + c.gapMs * static_cast<int64_t>(i - 7), frame.substr(i, 1));
    });
    std::string data;
    EXPECT_EQ(Run("ping 111", data), c.ok) << link.LastErrorText;
    EXPECT_EQ(data, c.ok ? c.data : "");
    EXPECT_LT(Elapsed(), c.maxMs);
  }
}

// A frame longer than the system's receive buffer arrives at the line's speed: the link reads it
// whole in about its line time, and its own read time-outs are in force again afterwards.
TEST_F(LinkTest, ALongFrameAtLineSpeedIsReadWholeInItsLineTime) {
  // The frame is fed 12 bytes each millisecond, so its line time is frame.size() / 12, about 834
  // ms. The exchange must take at least that long and less than 50 ms more.
  std::string text(10000, 'd');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  std::string frame = devsim::EncodeJournalFrame(Sequence() + 1, 'S', text);
  auto seen = std::make_shared<size_t>(0);
  dev.line->SetResponder([seen, frame](platform::MemorySerialLine& l, const std::string& w) {
    *seen += w.size();
    if (*seen < 2 + 6 + 8 + 4) return;
    for (size_t at = 0; at < frame.size(); at += 12)  // 115200 baud: 11.5 bytes a millisecond
      l.FeedAfter(static_cast<int64_t>(at / 12) + 1, frame.substr(at, 12));
  });
  std::string data;
  ASSERT_TRUE(Run("ping 111", data)) << link.LastErrorText;
  EXPECT_EQ(data, text);
  EXPECT_EQ(link.LastErrorText, "");
  EXPECT_GE(Elapsed(), static_cast<int64_t>(frame.size() / 12));
  EXPECT_LT(Elapsed(), static_cast<int64_t>(frame.size() / 12) + 50);
  // Afterwards the read time-outs are the ones Open sets, as the LinkOpen test checks.
  platform::SerialTimeouts t = dev.line->Timeouts();
  EXPECT_EQ(t.readInterval, 100);
  EXPECT_EQ(t.readTotalMultiplier, 100);
  EXPECT_EQ(t.readTotalConstant, 100);
}

TEST_F(LinkTest, CommandWithUploadNeedsOBeforeThePackets) {
  // A device that answers the command frame at once instead of inviting the upload.
  auto seen = std::make_shared<std::string>();
  dev.line->SetResponder([seen](platform::MemorySerialLine& l, const std::string& written) {
    *seen += written;
    // Answers with an S frame as soon as the command frame is written, instead of inviting the
    // upload.
    if (seen->size() >= 2 + 6 + 8 + 4) l.Feed(devsim::EncodeJournalFrame(1, 'S', "MOD=X1"));
  });
  std::string data = "x";
  EXPECT_FALSE(link.ExecuteCommand("info MOD", data));
  EXPECT_EQ(link.LastErrorText,
            "Invalid responce from device. [CMD:info]Invalid command line ACK.");
  // The failed command also clears the upload data the caller passed in.
  EXPECT_EQ(data, "");
}

TEST_F(LinkTest, FarEndGoneEndsTheCommandAtOnce) {
  dev.line->Hangup();
  std::string data;
  EXPECT_FALSE(Run("ping 111", data));
  // A hung-up line fails at once instead of waiting out the 2 s exchange.
  EXPECT_LT(Elapsed(), 500);
  EXPECT_EQ(Lines().back(), "Communication error. [CMD:ping]Send command Fail");
  EXPECT_EQ(Lines().front().substr(0, 31), "Unexpected system error! [sdta]");
}

TEST(LinkOpen, APortThatCannotBeOpenedGivesTheCode2LineWithThePortsMessage) {
  MemoryJournalDevice dev("COM3");
  TMorlanComm link;
  EXPECT_FALSE(link.Open(9, 2));
  // The first 32 characters are the first line with its \r\n; the port's own message comes on a
  // later line.
  EXPECT_EQ(link.LastErrorText.substr(0, 32), "Fail opening com port:  [COM9]\r\n");
  EXPECT_NE(link.LastErrorText.find("Unable to open com port"), std::string::npos);
  EXPECT_FALSE(link.Connected());
}

TEST(LinkOpen, SetsTheLineAndLeavesTheEventMonitorRunning) {
  MemoryJournalDevice dev("COM3");
  TMorlanComm link;
  ASSERT_TRUE(link.Open(3, 2));
  EXPECT_EQ(dev.line->LineSettings().baudRate, 115200);
  EXPECT_EQ(dev.line->LineSettings().dataBits, 8);
  platform::SerialTimeouts t = dev.line->Timeouts();
  EXPECT_EQ(t.readInterval, 100);
  EXPECT_EQ(t.readTotalMultiplier, 100);
  EXPECT_EQ(t.readTotalConstant, 100);
  EXPECT_EQ(t.writeTotalMultiplier, 500);
  EXPECT_EQ(t.writeTotalConstant, 2000);
  // Open leaves the port watching all events with its event thread running.
  EXPECT_TRUE(link.Port().Events() == TComEvents::All());
  EXPECT_TRUE(link.Port().EventThreadRunning());
  link.Close();
  EXPECT_FALSE(link.Connected());
}

TEST(LinkUnlock, AcceptsUnlockedOrErrorInAnyCaseAndReportsOtherAnswers) {
  struct Case {
    std::string answer;
    bool ok;
    std::string error;
  };
  // An answer of unlocked in any letter case, or an Error answer, succeeds. Any other answer is
  // invalid, and no answer at all is reported as no response. Every case ends within 1300 ms.
  for (const Case& c : std::vector<Case>{
           {"\r\nunlocked\r\n", true, ""},
           {"Error 3", true, ""},
           {"\r\nOK\r\n", false, "Invalid responce from device. [Unlock]"},
           {"", false, "Device does not respond. [Unlock]"},
       }) {
    SCOPED_TRACE(c.answer);
    MemoryJournalDevice dev;
    dev.side->SetUnlockAnswer(c.answer);
    TMorlanComm link;
    ASSERT_TRUE(link.Open(3, 2));
    int64_t start = dev.Now();
    EXPECT_EQ(link.Unlock(), c.ok);
    EXPECT_EQ(link.LastErrorText, c.error);
    EXPECT_LT(dev.Now() - start, 1300);
  }
}

TEST(LinkUnlock, AnAnswerArrivingByteByByteIsCollectedWhole) {
  MemoryJournalDevice dev;
  dev.side->SetUnlockAnswer("");
  // One byte of the answer each millisecond; Unlock must gather them into one whole answer.
  dev.line->SetResponder([](platform::MemorySerialLine& l, const std::string&) {
    std::string answer = "\r\nUNLOCKED\r\n";
    for (size_t i = 0; i < answer.size(); ++i)
      l.FeedAfter(static_cast<int64_t>(i), answer.substr(i, 1));
  });
  TMorlanComm link;
  ASSERT_TRUE(link.Open(3, 2));
  EXPECT_TRUE(link.Unlock()) << link.LastErrorText;
}

TEST(LinkUnlock, ADeviceThatNeverStopsTalkingCannotHoldTheUnlock) {
  MemoryJournalDevice dev;
  dev.side->SetUnlockAnswer("");
  dev.line->SetResponder([](platform::MemorySerialLine& l, const std::string&) {
    // The 5000 bytes span 5 s, but Unlock stops reading well before they end.
    for (int i = 0; i < 5000; ++i) l.FeedAfter(i, "z");
  });
  TMorlanComm link;
  ASSERT_TRUE(link.Open(3, 2));
  int64_t start = dev.Now();
  EXPECT_FALSE(link.Unlock());
  EXPECT_LT(dev.Now() - start, 1300);
}

TEST(LinkClosed, ExchangesOnAClosedPortFailWithoutRaising) {
  TMorlanComm link;
  std::string data;
  // Without Open, each call fails and returns instead of raising; ReceiveFrame reports 3.
  EXPECT_FALSE(link.ExecuteCommand("ping 111", data));
  EXPECT_EQ(link.LastErrorText,
            "Unexpected system error! [sdta]COM port is not active.\r\n"
            "Communication error. [CMD:ping]Send command Fail");
  int number = 0;
  char type = 0;
  EXPECT_EQ(link.ReceiveFrame(2000, number, type, data), 3);
  EXPECT_FALSE(link.Unlock());
}

}  // namespace
}  // namespace journal
