// The journal access against the simulated device over a real pseudo-terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "common/TempDir.h"
#include "devsim/JournalSide.h"
#include "devsim/SimDevice.h"
#include "journal/LinkText.h"
#include "journal/UTarvikDeviceKlUnit.h"
#include "serial/MyCPort.h"

namespace journal {
namespace {

// Each test gets its own port directory, simulated device and journal side, with the reader set to
// port 41 to match the COM41 mapping made below.
class PtyDeviceTest : public ::testing::Test {
 protected:
  PtyDeviceTest() : side(std::make_shared<devsim::JournalSide>()) {
    ::setenv("STORNO_PORTS", ports.Path().c_str(), 1);
    device.AddSide(side);
    side->SetInfo("MOD", "X1");
    side->SetInfo("FDIN", "FD1");
    side->SetInfo("FMIN", "02345678");
    EXPECT_TRUE(device.MapPort("COM41"));
    reader.PortNumber = 41;
  }
  ~PtyDeviceTest() override { ::unsetenv("STORNO_PORTS"); }

  TempDir ports;
  devsim::SimDevice device;
  std::shared_ptr<devsim::JournalSide> side;
  TTarvikDeviceKl reader;
};

// Each line ends in CRLF and runs 26 to 28 bytes as the index grows from one to three digits, so
// 300 lines come to 8290 bytes.
std::string LongReceipt(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += "L" + std::to_string(i) + " 1.000 x 2.50 = 2.50 B\r\n";
  return text;
}

TEST_F(PtyDeviceTest, SearchDialogueReadsAMultiFrameReceiptWithTheMonitorRunning) {
  std::string text = LongReceipt(300);
  side->AddReceipt(125, text, "=\r\n" + text);
  side->SetAnswerFrameSize(1000);
  side->SplitAnswersAt(7, 5);  // every answer frame comes in two parts
  ASSERT_TRUE(reader.OpenDevice()) << reader.LastErrorText;
  EXPECT_EQ(reader.Model, "X1");
  EXPECT_EQ(reader.Fmin, "02345678");
  EXPECT_TRUE(reader.Link().Port().EventThreadRunning());
  ASSERT_TRUE(reader.ReadKlenReceipt(125)) << reader.LastErrorText;
  // ReceiptText loses only the final CRLF, while ReceiptData keeps the whole text.
  EXPECT_EQ(reader.ReceiptText, text.substr(0, text.size() - 2));
  EXPECT_EQ(reader.ReceiptData, text);
}

TEST_F(PtyDeviceTest, DeviceThatVanishesFailsTheNextCommandQuickly) {
  side->AddReceipt(1, "a", "b");
  ASSERT_TRUE(reader.OpenDevice()) << reader.LastErrorText;
  device.Vanish();
  EXPECT_FALSE(reader.ReadKlenReceipt(1));
  auto lines = SplitLines(reader.LastErrorText);
  ASSERT_GE(lines.size(), 2u);
  // The last line of the error names the command as it was sent, and the line before it names the
  // step that failed.
  EXPECT_EQ(lines.back(), "[SendCommand:SKLEN 1 1 010 0]");
  EXPECT_EQ(lines[lines.size() - 2], "Communication error. [CMD:SKLEN]Send command Fail");
}

TEST_F(PtyDeviceTest, ARepeatedFrameAfterADamagedAnswerStillYieldsTheWholeAnswer) {
  std::string text = LongReceipt(60);
  side->AddReceipt(3, text, text);
  side->SetAnswerFrameSize(200);
  ASSERT_TRUE(reader.OpenDevice()) << reader.LastErrorText;
  // Faults are queued before the command is sent; the answer must still equal the whole text, so
  // the damaged frames have to be asked for again.
  side->InjectFault(devsim::JournalFault::kBadCrc);
  side->InjectFault(devsim::JournalFault::kNone, 3);
  side->InjectFault(devsim::JournalFault::kCutData);
  std::string answer;
  ASSERT_TRUE(reader.SendCommand("SKLEN 3 3 010 0", answer)) << reader.LastErrorText;
  EXPECT_EQ(answer, text);
}

}  // namespace
}  // namespace journal
