// The frame exchange over an in-memory line on the virtual clock: attempts, retries, drains and
// the long limits run in milliseconds of real time.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <vector>

#include "AnswerFrames.h"
#include "ScriptedDevice.h"
#include "platform/Clock.h"
#include "printer/RS232DeviceUnit.h"
#include "serial/MyCPort.h"
#include "support/MemorySerialBackend.h"

using namespace printer;
using printer_test::AnswerFrame;
using printer_test::StatusWith;

namespace {

// The fixture installs a virtual clock for the test and in-memory serial ports, so "COM4" opens an
// in-memory line. The responder records every write and its time on that clock.
struct Exchange : ::testing::Test {
  platform::VirtualClock clock;
  platform::ScopedClock useClock{clock};
  platform::ScopedMemorySerialPorts ports;
  std::shared_ptr<platform::MemorySerialLine> line = ports.Line("COM4");
  TRS32Device dev;
  std::vector<std::string> writes;
  std::vector<int64_t> writeTimes;
  // What the far end does with the n-th frame (0-based); returns the bytes to feed.
  std::function<std::string(int n, uint8_t seq, uint8_t cmd)> reply;

  void SetUp() override {
    line->SetResponder([this](platform::MemorySerialLine& l, const std::string& written) {
      writes.push_back(written);
      writeTimes.push_back(clock.NowMs());
      // Request frames start 01 LEN SEQ CMD, so bytes 2 and 3 give the reply its SEQ and CMD.
      // Writes of three bytes or fewer get no reply.
      if (reply && written.size() > 3) {
        l.Feed(reply(static_cast<int>(writes.size()) - 1, static_cast<uint8_t>(written[2]),
                     static_cast<uint8_t>(written[3])));
      }
    });
    dev.SetPortName("COM4");
    dev.SetBaudRate("115200");
    ASSERT_TRUE(dev.Connect());
  }

  // SendCommand takes the request data in answer and replaces it with the answer data; status is
  // cleared first.
  bool Send(uint8_t cmd, TDataBuffer data, uint8_t retries = 4) {
    status.clear();
    answer = std::move(data);
    return dev.SendCommand(cmd, answer, status, retries);
  }

  TDataBuffer answer;
  TDataBuffer status;
};

// Bytes are rendered as two hex digits each, every pair followed by a space.
std::string Hex(const std::string& s) {
  return TBaseDevice::BytesToHex(s);
}

}  // namespace

TEST_F(Exchange, StatusRequestAndAnswer) {
  // The device raises Sequence before sending, so the frame carries 0x24. LEN is 0x20 + 5 (LEN,
  // SEQ, CMD, 'W', 0x05). The sum 25+24+4A+57+05 = 0xEF becomes the digits 30 30 3E 3F.
  dev.Sequence = 0x23;
  reply = [](int, uint8_t seq, uint8_t cmd) {
    return AnswerFrame(seq, cmd, "ok,1", StatusWith({{2, 3}}));
  };
  std::string sentTexts;
  dev.OnPacketSent = [&](const std::string& f) { sentTexts += f; };
  ASSERT_TRUE(Send(0x4A, "W"));
  EXPECT_EQ(dev.Sequence, 0x24);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(Hex(writes[0]), "01 25 24 4A 57 05 30 30 3E 3F 03 ");
  EXPECT_EQ(dev.SentHex, "01 25 24 4A 57 05 30 30 3E 3F 03 ");
  EXPECT_EQ(sentTexts, writes[0]);
  EXPECT_EQ(answer, "ok,1");
  EXPECT_EQ(status, StatusWith({{2, 3}}));
  EXPECT_EQ(dev.ReceivedHex, Hex(AnswerFrame(0x24, 0x4A, "ok,1", StatusWith({{2, 3}}))));
  EXPECT_EQ(dev.LastError, 0);
  EXPECT_EQ(dev.LastErrorText, "");
}

TEST_F(Exchange, SilentPrinterUsesItsAttempts) {
  const char* kSilent = "Fiscal printer does not respond. <01>\r\n[RETRY->]";
  // Each of the four attempts adds the silence text and "[RETRY->]". The last adds the port and
  // the attempt count, and every resend repeats the same SEQ.
  ASSERT_FALSE(Send(0x4A, "W", 4));
  EXPECT_EQ(dev.LastError, 107);
  std::string expected;
  for (int i = 0; i < 4; ++i) expected += kSilent;
  EXPECT_EQ(dev.LastErrorText, expected + "Fail read data from port. [COM4][4]");
  ASSERT_EQ(writes.size(), 4u);
  for (const auto& w : writes) EXPECT_EQ(w, writes[0]);  // the same SEQ every attempt
  EXPECT_EQ(dev.ReceivedHex, "");                        // nothing came, so no attempt marks either

  writes.clear();
  ASSERT_FALSE(Send(0x4A, "W", 1));
  EXPECT_EQ(writes.size(), 1u);
  EXPECT_EQ(dev.LastErrorText, std::string(kSilent) + "Fail read data from port. [COM4][1]");
}

TEST_F(Exchange, BusyForTwoMinutesIsNotRetried) {
  // The far end keeps sending 0x16 every 100 ms for 130 s. The driver gives up after 120 s with
  // 120, without a second write, and reports each busy byte through OnControlByte.
  reply = [this](int, uint8_t, uint8_t) {
    for (int t = 100; t <= 130000; t += 100) line->FeedAfter(t, "\x16");
    return std::string("\x16");
  };
  int control = 0;
  dev.OnControlByte = [&](const std::string& b) { control += b == "\x16"; };
  int64_t start = clock.NowMs();
  ASSERT_FALSE(Send(0x31, "x"));
  EXPECT_EQ(dev.LastError, 120);
  EXPECT_EQ(dev.LastErrorText, "Device is bussy. ");
  EXPECT_EQ(writes.size(), 1u);
  EXPECT_GE(clock.NowMs() - start, 120000);
  EXPECT_LT(clock.NowMs() - start, 121000);
  EXPECT_GT(control, 1000);
}

TEST_F(Exchange, NoiseBeforeTheAnswerIsSkipped) {
  // Busy bytes are reported as control bytes. The stray 02 FF 'z' go to OnByteReceived ahead of
  // the preamble, and the answer behind them is still accepted.
  reply = [](int, uint8_t seq, uint8_t cmd) {
    return std::string(50, '\x16') + "\x02\xFFz" + AnswerFrame(seq, cmd, "1,2");
  };
  int control = 0;
  std::string received;
  dev.OnControlByte = [&](const std::string&) { ++control; };
  dev.OnByteReceived = [&](const std::string& b) { received += b; };
  ASSERT_TRUE(Send(0x31, "x"));
  EXPECT_EQ(answer, "1,2");
  EXPECT_EQ(control, 50);
  EXPECT_EQ(received.substr(0, 4), "\x02\xFFz\x01");
  EXPECT_EQ(writes.size(), 1u);
}

TEST_F(Exchange, BrokenAnswersAreRetriedWithTheirCodes) {
  const struct {
    const char* name;
    std::function<std::string(uint8_t seq, uint8_t cmd)> broken;
    const char* text;
  } cases[] = {
      {"nak", [](uint8_t, uint8_t) { return std::string("\x15"); },
       "NAK. Printer does not recognize the command. <NAK>\r\n[RETRY->>]"},
      {"five status bytes",
       [](uint8_t s, uint8_t c) { return AnswerFrame(s, c, "1", std::string(5, '\x80')); },
       "Fail read data from packet. <STATUS>\r\n[RETRY->>]"},
      {"bad check sum",
       [](uint8_t s, uint8_t c) {
         std::string f = AnswerFrame(s, c, "1");
         f[f.size() - 2] ^= 1;
         return f;
       },
       nullptr},
      {"truncated", [](uint8_t s, uint8_t c) { return AnswerFrame(s, c, "1").substr(0, 8); },
       "Fail read data from packet. <STATUS>\r\n[RETRY->>]"},
      {"no LEN", [](uint8_t, uint8_t) { return std::string("\x01"); },
       "Fail read byte from packet. <LEN>\r\n[RETRY->>]"},
      {"wrong length",
       [](uint8_t s, uint8_t c) {
         std::string f = AnswerFrame(s, c, "1");
         f[1] = static_cast<char>(f[1] + 1);
         return f;
       },
       nullptr},
      {"wrong seq", [](uint8_t s, uint8_t c) { return AnswerFrame(s + 1, c, "1"); }, nullptr},
      {"wrong cmd", [](uint8_t s, uint8_t) { return AnswerFrame(s, 0x30, "1"); },
       "This command is not supported. [30/31]\r\n[RETRY->>>]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writes.clear();
    writeTimes.clear();
    // Only the first answer is broken. The retry resends the identical frame at least 50 ms later,
    // and its success leaves LastErrorText empty.
    reply = [&](int n, uint8_t seq, uint8_t cmd) {
      return n == 0 ? c.broken(seq, cmd) : AnswerFrame(seq, cmd, "ok");
    };
    ASSERT_TRUE(Send(0x31, "x"));
    EXPECT_EQ(answer, "ok");
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1], writes[0]);
    EXPECT_GE(writeTimes[1] - writeTimes[0], 50);
    EXPECT_EQ(dev.LastErrorText, "");
  }
}

TEST_F(Exchange, FailureTextsOfBrokenAnswers) {
  const struct {
    const char* name;
    std::function<std::string(uint8_t seq, uint8_t cmd)> broken;
    int code;
    std::string firstText;
  } cases[] = {
      {"bad check sum",
       [](uint8_t s, uint8_t c) {
         std::string f = AnswerFrame(s, c, "1");
         // Change the last digit whatever it was (the sequence number varies the sum).
         f[f.size() - 2] = f[f.size() - 2] == 0x3F ? 0x30 : 0x3F;
         return f;
       },
       111, "Error in packet. Invalid checksum. [0"},
      {"short check sum",
       [](uint8_t s, uint8_t c) {
         std::string f = AnswerFrame(s, c, "1");
         return f.substr(0, f.size() - 3) + "\x03";
       },
       111, "Error in packet. Invalid checksum. [0"},
      {"wrong length",
       [](uint8_t s, uint8_t c) {
         std::string f = AnswerFrame(s, c, "1");
         f[1] = static_cast<char>(f[1] + 1);
         return f;
       },
       112, "Error in packet. Invalid length. 13/12\r\n[RETRY->>]"},
      {"wrong seq", [](uint8_t s, uint8_t c) { return AnswerFrame(s + 1, c, "1"); }, 109,
       "Error in the packet. Wrong serial number. ["},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every answer is broken here. For "1", LEN - 0x20 is 12, so the raised LEN gives "13/12".
    reply = [&](int, uint8_t seq, uint8_t cmd) { return c.broken(seq, cmd); };
    writes.clear();
    int64_t start = clock.NowMs();
    ASSERT_FALSE(Send(0x31, "x"));
    // Retried without counting attempts until the 40-second limit.
    EXPECT_EQ(dev.LastError, c.code);
    EXPECT_EQ(dev.LastErrorText.substr(0, c.firstText.size()), c.firstText);
    EXPECT_GT(writes.size(), 4u);
    EXPECT_GT(clock.NowMs() - start, 40000);
    EXPECT_LT(clock.NowMs() - start, 42000);
  }
}

TEST_F(Exchange, RefusedBeforeWriting) {
  // 220 data bytes do not fit in one frame, so nothing is written to the line.
  ASSERT_FALSE(Send(0x31, std::string(220, 'a')));
  EXPECT_EQ(dev.LastError, 201);
  EXPECT_EQ(dev.LastErrorText, "Invalid input data. [LEN]");
  EXPECT_TRUE(writes.empty());
  EXPECT_EQ(line->Written(), "");

  // After Disconnect, requests fail with 101 and name the port.
  dev.Disconnect();
  EXPECT_FALSE(dev.IsConnected());
  ASSERT_FALSE(Send(0x4A, "W"));
  EXPECT_EQ(dev.LastError, 101);
  EXPECT_EQ(dev.LastErrorText, "COM port is not active. [COM4]");
}

TEST_F(Exchange, LongRequestThroughACommandIsRefused) {
  dev.Sequence = 0x40;
  // 219 plain bytes fit, as the last call shows. With the comma added, the request no longer fits
  // once the comma is escaped, and nothing is written.
  EXPECT_FALSE(dev.PrintText(std::string(219, 'a') + ","));  // the escape makes it longer
  EXPECT_EQ(dev.LastError, 201);
  EXPECT_EQ(dev.LastErrorText, "Invalid input data. [LEN]");
  EXPECT_TRUE(writes.empty());
  reply = [](int, uint8_t seq, uint8_t cmd) {
    return AnswerFrame(seq, cmd, "", StatusWith({{2, 3}}));
  };
  EXPECT_TRUE(dev.PrintText(std::string(219, 'a')));
}

TEST_F(Exchange, FarEndVanishingMidFrameEndsInAFailure) {
  // The line hangs up after six bytes of the answer. Later commands on the same device fail too.
  reply = [this](int, uint8_t seq, uint8_t cmd) {
    line->Hangup();
    return AnswerFrame(seq, cmd, "1,2").substr(0, 6);
  };
  ASSERT_FALSE(Send(0x31, "x"));
  EXPECT_EQ(dev.LastError, 102);
  TDiagnosticInfo info;
  EXPECT_FALSE(dev.ReadDiagnosticInfo(true, info));
  EXPECT_FALSE(dev.CancelOpenReceipts());
}

TEST_F(Exchange, BabblingLineDoesNotHoldTheDriver) {
  // LEN 0x30, then 600 bytes with no 0x04. The data limit ends each attempt, so the whole send
  // stays under 42 s.
  reply = [](int, uint8_t seq, uint8_t cmd) {
    return std::string("\x01\x30") + static_cast<char>(seq) + static_cast<char>(cmd) +
           std::string(600, 'z');
  };
  int64_t start = clock.NowMs();
  ASSERT_FALSE(Send(0x31, "x"));
  EXPECT_EQ(dev.LastError, 105);
  EXPECT_LT(clock.NowMs() - start, 42000);
}

// Once the frame has begun, its rest is awaited as a whole, within its line time and the margin
// of one byte; a pause shorter than that margin is waited out, a longer one fails the attempt with
// the field it stopped in. Either way the port's short read time-outs, on which the wait for the
// next answer relies, are back afterwards.
TEST_F(Exchange, PauseInsideTheAnswer) {
  // These are the port's read time-outs in milliseconds, which must be restored after each long
  // wait inside an answer.
  auto expectPortTimeouts = [this] {
    EXPECT_EQ(line->Timeouts().readInterval, 50);
    EXPECT_EQ(line->Timeouts().readTotalMultiplier, 50);
    EXPECT_EQ(line->Timeouts().readTotalConstant, 50);
  };
  const std::string data = "0123456789";
  int64_t restAfterMs = 0;
  reply = [&](int, uint8_t seq, uint8_t cmd) {
    std::string frame = AnswerFrame(seq, cmd, data);
    line->FeedAfter(restAfterMs, frame.substr(8));
    return frame.substr(0, 8);  // up to the fourth data byte
  };

  // A 450 ms pause after the fourth data byte is within the margin, so one write suffices.
  restAfterMs = 450;
  ASSERT_TRUE(Send(0x31, "x")) << dev.LastErrorText;
  EXPECT_EQ(answer, data);
  EXPECT_EQ(writes.size(), 1u);
  EXPECT_EQ(dev.ReceivedHex, Hex(AnswerFrame(dev.Sequence, 0x31, data)));
  expectPortTimeouts();

  // Far beyond the margin (and beyond the 40 s the retries may take, so no late rest meets a
  // later attempt).
  restAfterMs = 50000;
  // The attempt fails in the data field. The repeat is written 700–800 ms after the first write,
  // and the bytes the failed attempt received are followed by "\r" in ReceivedHex.
  writes.clear();
  writeTimes.clear();
  ASSERT_FALSE(Send(0x31, "x"));
  EXPECT_EQ(dev.LastError, 105);
  const std::string first = "Fail read data from packet. <DATA>\r\n[RETRY->>]";
  EXPECT_EQ(dev.LastErrorText.substr(0, first.size()), first);
  ASSERT_GT(writes.size(), 2u);
  // The margin and the pause before the repeat, not more.
  EXPECT_GE(writeTimes[1] - writeTimes[0], 700);
  EXPECT_LT(writeTimes[1] - writeTimes[0], 800);
  const std::string head = Hex(AnswerFrame(dev.Sequence, 0x31, data).substr(0, 8));
  EXPECT_EQ(dev.ReceivedHex.substr(0, head.size() + 1), head + "\r");
  expectPortTimeouts();
}

// The open error gives 102 and a text naming the port and baud rate. The device stays
// disconnected, so the next command fails with 101.
TEST(ExchangeConnect, OpenFailureIsReported) {
  platform::ScopedMemorySerialPorts ports;
  ports.Line("COM4")->SetOpenError(ENOENT);
  TRS32Device dev;
  dev.SetPortName("COM4");
  dev.SetBaudRate("115200");
  EXPECT_FALSE(dev.Connect());
  EXPECT_EQ(dev.LastError, 102);
  EXPECT_EQ(dev.LastErrorText.substr(0, 39), "Failed open port COM4/115200 Unable to ");
  EXPECT_FALSE(dev.IsConnected());
  int32_t mode = 0;
  EXPECT_FALSE(dev.ReadCurrencyMode(mode));
  EXPECT_EQ(dev.LastError, 101);
}

TEST(ExchangeConnect, SettingsOfTheLine) {
  platform::ScopedMemorySerialPorts ports;
  auto line = ports.Line("COM4");
  TRS32Device dev;
  // The first sequence number lies between 32 and 79.
  EXPECT_GE(dev.Sequence, 32);
  EXPECT_LE(dev.Sequence, 79);
  dev.SetPortName("COM4");
  dev.SetBaudRate("115200");
  ASSERT_TRUE(dev.Connect());
  EXPECT_EQ(line->LineSettings().baudRate, 115200);
  EXPECT_EQ(line->Timeouts().readInterval, 50);
  EXPECT_EQ(line->Timeouts().readTotalConstant, 50);
  EXPECT_FALSE(dev.ComPort->EventThreadRunning());
  // A second Connect closes the port first and opens it again, so the line counts two opens.
  ASSERT_TRUE(dev.Connect());  // reconnecting closes first
  EXPECT_EQ(line->OpenCount(), 2);
}
