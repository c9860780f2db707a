#include <gtest/gtest.h>

#include "FormFixture.h"
#include "base/StrResUnit.h"
#include "devsim/PrinterSim.h"
#include "platform/Cp1251.h"
#include "receipt/RecieptUnit.h"

namespace {

using platform::Cp;

using SearchTest = FormFixture;

TEST_F(SearchTest, StartUpFillsTheWindowAndTheCloseLogsAndSaves) {
  TMainForm& form = Start();
  EXPECT_EQ(ComPortName, "COM12");
  ASSERT_FALSE(view_.ports.empty());
  EXPECT_EQ(view_.ports[0], "COM12");  // the port directory comes first
  EXPECT_EQ(view_.portIndex, 0);
  EXPECT_EQ(view_.Memo(), msgRecieptContents);
  EXPECT_EQ(view_.status[0], "storno. [" + GetVersionText("") + "]");
  EXPECT_EQ(view_.status[1], "COM12");
  EXPECT_EQ(view_.attachedIni, dir_.File("storno.ini"));
  EXPECT_TRUE(form.HasPrinter());
  form.FormShow();  // a second show does nothing
  EXPECT_EQ(view_.memoHistory.size(), 1u);

  // "No" keeps the window; any other answer closes, saves the port and logs the closing lines.
  ComPortName = "COM5";
  bool canClose = true;
  view_.confirmAnswers = {mrNo};
  form.FormCloseQuery(canClose);
  EXPECT_FALSE(canClose);
  EXPECT_TRUE(form.HasPrinter());
  view_.confirmAnswers = {mrCancel};
  form.FormCloseQuery(canClose);
  EXPECT_TRUE(canClose);
  EXPECT_FALSE(form.HasPrinter());
  EXPECT_EQ(view_.questions, (std::vector<std::string>{msgConfirmClose, msgConfirmClose}));
  EXPECT_NE(TempDir::Read(dir_.File("storno.ini")).find("COMPORT=COM5"), std::string::npos);
  EXPECT_TRUE(LogHasInOrder({"[INFO]storno[" + GetVersionText("") + "] started",
                             "[INFO]Application closed\r\n", "[INFO]**********\r\n"}));
}

TEST_F(SearchTest, AOneOffPortIsUsedButNeverSaved) {
  TStartOptions options;
  options.PortName = "COM12";
  options.WriteSettings = false;
  TempDir::Write(dir_.File("storno.ini"), "[COMMUNICATION]\r\nCOMPORT=COM3\r\n");
  TMainForm& form = Start(options);
  EXPECT_EQ(ComPortName, "COM12");
  bool canClose = false;
  view_.confirmAnswers = {mrYes};
  form.FormCloseQuery(canClose);
  EXPECT_TRUE(canClose);
  EXPECT_NE(TempDir::Read(dir_.File("storno.ini")).find("COMPORT=COM3"), std::string::npos);
}

TEST_F(SearchTest, FindsAReceiptAndHoldsIt) {
  TMainForm& form = Start();
  Search(" 1001");  // blanks before the digits are accepted
  ASSERT_NE(form.Reciept(), nullptr) << (view_.errors.empty() ? "" : view_.errors[0]);
  EXPECT_TRUE(view_.refundEnabled);
  EXPECT_TRUE(view_.errors.empty());
  EXPECT_EQ(form.Reciept()->Header->RecieptNo, 1001);
  EXPECT_EQ(form.Reciept()->Header->FMIN, "50123456");
  EXPECT_NE(view_.Memo().find(Cp("ФИСКАЛЕН БОН")), std::string::npos);
  EXPECT_EQ(view_.memoHistory[view_.memoHistory.size() - 2], msgRecieptContents + " \"1001\"");
  EXPECT_EQ(view_.waitDepth, 0);
  EXPECT_TRUE(LogHasInOrder({"[INFO]Serach for reciept: 1001\r\n",
                             "[INFO]Connected to DEMO-FP1/DT000001 on port COM12.\r\n",
                             "[INFO]Closing connection COM12.\r\n"}));
  EXPECT_EQ(journal_->Commands().back().line, "SKLEN 1001 1001 010 1");
}

TEST_F(SearchTest, InvalidNumbersAreRefusedWithoutTouchingTheDevice) {
  TMainForm& form = Start();
  Search("1001");
  ASSERT_NE(form.Reciept(), nullptr);
  const size_t frames = journal_->FramesReceived().size();
  for (const std::string text : {"0", "-5", "abc", "", "   ", "12 ", "99999999999"}) {
    view_.errors.clear();
    Search(text);
    EXPECT_EQ(view_.errors, std::vector<std::string>{msgError + "\r" + msgInvalidRecieptNo})
        << "'" << text << "'";
    EXPECT_TRUE(view_.refundEnabled);  // the receipt found before is still held and shown
  }
  EXPECT_EQ(journal_->FramesReceived().size(), frames);
  EXPECT_EQ(Log().find("Serach for reciept: 0"), std::string::npos);

  // Enter searches only when the field is not blank.
  view_.errors.clear();
  view_.recieptNoText = "  ";
  form.eRecieptNoKeyDown(13);
  EXPECT_TRUE(view_.errors.empty());
  view_.recieptNoText = "1002";
  form.eRecieptNoKeyDown(65);
  EXPECT_EQ(journal_->FramesReceived().size(), frames);
  form.eRecieptNoKeyDown(13);
  ASSERT_NE(form.Reciept(), nullptr);
  EXPECT_EQ(form.Reciept()->Header->RecieptNo, 1002);
}

TEST_F(SearchTest, ARejectedReceiptTextIsReportedAndTheTextStaysShown) {
  journal_->AddReceipt(77, "SHOWN TEXT", "plu,1,1.000,1.00,2,X\r\n");
  TMainForm& form = Start();
  Search("1001");
  Search("77");
  EXPECT_EQ(form.Reciept(), nullptr);
  EXPECT_FALSE(view_.refundEnabled);
  EXPECT_EQ(view_.Memo(), "SHOWN TEXT");
  ASSERT_EQ(view_.errors.size(), 1u);
  EXPECT_EQ(view_.errors[0], msgError + "\r" + msgRecieptDataError);
  EXPECT_TRUE(LogHasInOrder({"[INFO]Serach for reciept: 77", "[ERROR]Search reciept failed:  ",
                             "[INFO]Closing connection COM12."}));
}

TEST_F(SearchTest, ASilentDeviceFailsTheSearchAndKeepsTheHeading) {
  TMainForm& form = Start();
  journal_->SetSilent(true);
  Search("1001");
  EXPECT_EQ(form.Reciept(), nullptr);
  EXPECT_FALSE(view_.refundEnabled);
  EXPECT_EQ(view_.Memo(), msgRecieptContents + " \"1001\"");
  ASSERT_EQ(view_.errors.size(), 1u);
  EXPECT_EQ(view_.errors[0], msgError + "\r" + msgConnectError + " COM12");
  EXPECT_EQ(view_.waitDepth, 0);
  EXPECT_TRUE(LogHasInOrder({"[ERROR]Search reciept failed:  ", "Closing connection COM12."}));
}

TEST_F(SearchTest, PortNamesGiveTheJournalPort) {
  // A port that is not mapped: the connection fails under its name; the tail decides the number.
  TMainForm& form = Start();
  for (const auto& [name, logged] : std::vector<std::pair<std::string, std::string>>{
           {"COM13", "Closing connection COM13."}, {"COMX", "Closing connection COM1."}}) {
    ComPortName = name;
    view_.errors.clear();
    Search("1001");
    EXPECT_EQ(form.Reciept(), nullptr);
    EXPECT_EQ(view_.status[1], name);
    ASSERT_EQ(view_.errors.size(), 1u);
    EXPECT_EQ(view_.errors[0], msgError + "\r" + msgConnectError + " " + name);
    EXPECT_TRUE(LogHasInOrder({logged}));
  }
}

// The "Тест" button: the printer's identity in the information box and the status bar, or the
// failure reported.
class PrinterTestTest : public FormFixture {
 protected:
  void AddSides(devsim::SimDevice& device) override {
    printer_ = std::make_shared<devsim::PrinterSim>();
    printer_->SetDiagnosticAnswer("TESTPRN,2.00 01FEB26 0900,0000,00000000,DT000042,50999999");
    device.AddSide(printer_);
  }
  std::shared_ptr<devsim::PrinterSim> printer_;
};

TEST_F(PrinterTestTest, ShowsTheIdentityOrReportsTheSilence) {
  TMainForm& form = Start();
  CurrentPrn = {};
  form.btnTestPrnClick();
  EXPECT_EQ(form.LastResult(), TActionResult::arDone);
  EXPECT_TRUE(view_.errors.empty()) << (view_.errors.empty() ? "" : view_.errors[0]);
  EXPECT_EQ(CurrentPrn.DeviceName, "TESTPRN");
  EXPECT_EQ(CurrentPrn.SerialNo, "DT000042");
  EXPECT_EQ(view_.infos, std::vector<std::string>{msgConnectOk + "\rTESTPRN/DT000042\r" +
                                                  msgComPort + ": COM12"});
  EXPECT_EQ(view_.status[2], "TESTPRN DT000042");
  EXPECT_EQ(view_.waitDepth, 0);

  // A silent printer: the operator sees the communication error with the port, the log the
  // driver's reason; the identity of the last good test stays.
  printer_->InjectFault(devsim::PrinterFault::kSilence, -1);
  view_.infos.clear();
  form.btnTestPrnClick();
  EXPECT_EQ(form.LastResult(), TActionResult::arFailed);
  EXPECT_TRUE(view_.infos.empty());
  EXPECT_EQ(view_.errors, std::vector<std::string>{msgError + "\r" + msgCommError + " COM12"});
  EXPECT_EQ(view_.status[2], "TESTPRN DT000042");
  EXPECT_EQ(view_.waitDepth, 0);
  EXPECT_TRUE(LogHasInOrder({"[ERROR]Get printer info failed:  Fiscal printer does not respond."}));
}

}  // namespace
