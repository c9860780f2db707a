/*
 * Tests the journal reader TTarvikDeviceKl against a simulated device on the reader's port. Each
 * test first scripts the device side with faults, answers, receipts or silence. It then calls
 * OpenDevice, ReadKlenReceipt or SendCommand and checks the reader's fields, the commands the
 * device recorded, the time passed on dev.Now() and LastErrorText split into lines. A read needs
 * an open device, and OpenDevice sends two commands (ping, then info), so a receipt's two requests
 * are the third and fourth commands.
 */
#include <gtest/gtest.h>

#include "journal/LinkText.h"
#include "journal/MemoryJournalDevice.h"
#include "journal/UTarvikDeviceKlUnit.h"

namespace journal {
namespace {

using devsim::JournalFault;

class DeviceTest : public ::testing::Test {
 protected:
  // Port 3 is the one the simulated device serves here; a test that sets another number finds no
  // port to open.
  DeviceTest() { reader.PortNumber = 3; }
  // Declared before the reader, so the device is built first and destroyed last.
  MemoryJournalDevice dev;
  TTarvikDeviceKl reader;
};

TEST_F(DeviceTest, OpenDeviceUnlocksPingsAndReadsTheIdentityUploadingThePingAnswer) {
  ASSERT_TRUE(reader.OpenDevice()) << reader.LastErrorText;
  EXPECT_TRUE(reader.IsActive());
  EXPECT_EQ(reader.DeviceType, "FP");
  EXPECT_EQ(reader.Model, "X1");
  EXPECT_EQ(reader.Version, "1.0");
  EXPECT_EQ(reader.Fdin, "FD123");
  EXPECT_EQ(reader.Fmin, "02345678");
  EXPECT_EQ(reader.LastErrorText, "");
  // The unlock is not among the recorded commands; UnlockCount counts it on its own.
  auto commands = dev.side->Commands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].line, "ping 111");
  EXPECT_EQ(commands[1].line, "info TYPE MOD VER FDIN FMIN");
  // The info command carries the ping's answer as its upload data.
  EXPECT_EQ(commands[1].upload, "PONG 111\r\n");
  EXPECT_EQ(dev.side->UnlockCount(), 1);
  // Closing clears the identity read at open, not only the active flag.
  reader.CloseDevice();
  EXPECT_FALSE(reader.IsActive());
  EXPECT_EQ(reader.Model, "");
  EXPECT_EQ(reader.Fdin, "");
  EXPECT_EQ(reader.Version, "");
}

TEST_F(DeviceTest, SecondPingStandsInForAFailedFirstAndLeavesNoErrorText) {
  // With the first ping refused, the reader sends a second one, ping 222, whose success leaves the
  // error text empty.
  dev.side->FailCommand("ping 111", JournalFault::kRefuse);
  dev.side->SetPingAnswer("");
  ASSERT_TRUE(reader.OpenDevice());
  EXPECT_EQ(reader.LastErrorText, "");
  auto commands = dev.side->Commands();
  ASSERT_EQ(commands.size(), 2u);  // the refused ping never ran
  EXPECT_EQ(commands[0].line, "ping 222");
  EXPECT_EQ(commands[1].upload, "");  // an empty ping answer uploads nothing
}

TEST_F(DeviceTest, IdentityAnswerWithoutFminStillOpens) {
  // Open still succeeds; each identity name missing from the answer reads as an empty string.
  dev.side->SetJournal({});  // no identity values at all
  ASSERT_TRUE(reader.OpenDevice());
  EXPECT_EQ(reader.Fmin, "");
  EXPECT_EQ(reader.Model, "");
}

TEST_F(DeviceTest, DeviceSwitchedOffGivesFourLines) {
  dev.side->SetUnlockAnswer("");
  dev.side->SetSilent(true);
  int64_t start = dev.Now();
  EXPECT_FALSE(reader.OpenDevice());
  EXPECT_GE(dev.Now() - start, 5000);  // the unlock wait and two exchanges
  // The four lines are the general failure, the link's timeout with its [R] tag, the failed
  // command, and then the method's tag.
  auto lines = SplitLines(reader.LastErrorText);
  ASSERT_EQ(lines.size(), 4u) << reader.LastErrorText;
  EXPECT_EQ(lines[0], "Device communication error.");
  EXPECT_EQ(lines[1], "Device does not respond. Timeout! (Wait SYNC) [R]");
  EXPECT_EQ(lines[2], "Communication error. [CMD:ping]Send command Fail");
  EXPECT_EQ(lines[3], "[OpenDevice]");
  EXPECT_FALSE(reader.IsActive());
}

TEST_F(DeviceTest, PortThatCannotBeOpenedGivesItsNameAndMessage) {
  // No device serves port 12, so opening fails; the third line begins with the port's own message,
  // and the rest of that line is not checked.
  reader.PortNumber = 12;
  EXPECT_FALSE(reader.OpenDevice());
  auto lines = SplitLines(reader.LastErrorText);
  ASSERT_EQ(lines.size(), 4u) << reader.LastErrorText;
  EXPECT_EQ(lines[0], "Device communication error.");
  EXPECT_EQ(lines[1], "Fail opening com port:  [COM12]");
  EXPECT_EQ(lines[2].substr(0, 23), "Unable to open com port");
  EXPECT_EQ(lines[3], "[OpenDevice]");
}

TEST_F(DeviceTest, ReadsAReceiptTrimmingTheTextAndDroppingAnEqualsFirstLine) {
  // The display text is trimmed at both ends only, so the two spaces before total stay. The data
  // loses its first line because it begins with '=', and a line break is added after its last
  // line.
  dev.side->AddReceipt(125, "\r\n  RECEIPT 125\r\n  total\r\n\r\n", "=hdr\r\nA\r\n\r\nB");
  ASSERT_TRUE(reader.OpenDevice());
  int64_t start = dev.Now();
  ASSERT_TRUE(reader.ReadKlenReceipt(125)) << reader.LastErrorText;
  // At least 1000 ms pass between the display request (last field 0) and the data request (last
  // field 1).
  EXPECT_GE(dev.Now() - start, 1000);
  EXPECT_EQ(reader.ReceiptText, "RECEIPT 125\r\n  total");
  EXPECT_EQ(reader.ReceiptData, "A\r\n\r\nB\r\n");
  auto commands = dev.side->Commands();
  EXPECT_EQ(commands[2].line, "SKLEN 125 125 010 0");
  EXPECT_EQ(commands[3].line, "SKLEN 125 125 010 1");
}

TEST_F(DeviceTest, ReceiptDataEdgeCases) {
  struct Case {
    std::string display, data;
    bool ok;
    std::string text, receiptData, error;
  };
  // Receipt 7 is added anew in every case. The reader is opened in the first case, and again only
  // if an earlier read left it inactive.
  for (const Case& c : std::vector<Case>{
           {"x", "\r\nA", true, "x", "\r\nA\r\n", ""},  // an empty first line stays
           {"x", "=only", true, "x", "", ""},           // lines are checked before the deletion
           {" \r\n \r\n", "A", true, "", "A\r\n", ""},  // a blank display text is no failure
           {"x", "", false, "x", "", "Read KLEN failed: KLEN data not recieved"},
       }) {
    SCOPED_TRACE(c.data);
    dev.side->AddReceipt(7, c.display, c.data);
    if (!reader.IsActive()) {
      ASSERT_TRUE(reader.OpenDevice());
    }
    EXPECT_EQ(reader.ReadKlenReceipt(7), c.ok);
    EXPECT_EQ(reader.ReceiptText, c.text);
    EXPECT_EQ(reader.ReceiptData, c.receiptData);
    if (!c.ok) {
      // Only the failing case checks the error text: empty data is a failure, though a blank
      // display text is not.
      EXPECT_EQ(reader.LastErrorText, c.error);
    }
  }
}

TEST_F(DeviceTest, ReadingWithoutAnOpenDeviceFailsAtOnce) {
  // The check comes before any I/O, so the device receives no frame at all.
  EXPECT_FALSE(reader.ReadKlenReceipt(1));
  EXPECT_EQ(reader.LastErrorText, "Read KLEN failed: Device is not active or not connected.");
  EXPECT_TRUE(dev.side->FramesReceived().empty());
}

TEST_F(DeviceTest, DataRequestUnansweredNamesItInTheTagAfterThePause) {
  dev.side->AddReceipt(125, "text", "data");
  ASSERT_TRUE(reader.OpenDevice());
  // Only the data request, whose command ends in 010 1, goes unanswered; the display request
  // before it succeeds and its text is kept.
  dev.side->FailCommand("010 1", JournalFault::kSilence);
  int64_t start = dev.Now();
  EXPECT_FALSE(reader.ReadKlenReceipt(125));
  EXPECT_GE(dev.Now() - start, 3000);  // the pause and the data exchange
  auto lines = SplitLines(reader.LastErrorText);
  ASSERT_EQ(lines.size(), 3u) << reader.LastErrorText;
  EXPECT_EQ(lines[0].substr(0, 42), "Read KLEN failed: Device does not respond.");
  EXPECT_EQ(lines[1], "Communication error. [CMD:SKLEN]Send command Fail");
  // The last line names the whole failed command line; the line before it names only the first
  // word.
  EXPECT_EQ(lines[2], "[SendCommand:SKLEN 125 125 010 1]");
  EXPECT_EQ(reader.ReceiptText, "text");
}

TEST_F(DeviceTest, UnknownReceiptFailsWithTheDevicesReason) {
  ASSERT_TRUE(reader.OpenDevice());
  // Receipt 404 was never added, so the device refuses. The refusal frame is quoted raw: number 4,
  // type L, and length 0x0012, which is the 18 characters of Document not found.
  EXPECT_FALSE(reader.ReadKlenReceipt(404));
  EXPECT_EQ(reader.LastErrorText,
            "Read KLEN failed: Device cancel data receiving. Document not found "
            "(4L0012Document not found)\r\n"
            "Communication error. [CMD:SKLEN]Send command Fail\r\n"
            "[SendCommand:SKLEN 404 404 010 0]");
}

TEST_F(DeviceTest, SendCommandAfterTheDeviceWasUnpluggedNamesTheWholeCommandLine) {
  ASSERT_TRUE(reader.OpenDevice());
  // Hangup cuts the line under a reader that is already open.
  dev.line->Hangup();
  std::vector<std::string> lines = {"upload"};
  EXPECT_FALSE(reader.SendCommand("info MOD FMIN", lines));
  // A failed send leaves the caller's lines empty, dropping what they held before.
  EXPECT_TRUE(lines.empty());
  auto errors = SplitLines(reader.LastErrorText);
  EXPECT_EQ(errors.back(), "[SendCommand:info MOD FMIN]");
  EXPECT_EQ(errors[errors.size() - 2], "Communication error. [CMD:info]Send command Fail");
}

}  // namespace
}  // namespace journal
