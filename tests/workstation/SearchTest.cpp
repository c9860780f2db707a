/*
 * Drives the main form through a scripted view, the fixture's simulated journal and printer, and
 * the log file, checking what each action shows and records. Start() builds and shows the form,
 * Search() looks a number up, and each test then reads back the view's recorded errors, memo,
 * preview and status panels, the frames and commands the journal saw, and the log lines in order.
 * The free-standing tests call the helpers the refund uses directly: connect-failure wording, the
 * credit note question, the success text and the terminal view's answers. The last group replaces
 * the printer side to test the printer identity button.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "FormFixture.h"
#include "app/cli/TerminalView.h"
#include "app/desk/ViewAnswerer.h"
#include "base/CustomMessages.h"
#include "base/StrResUnit.h"
#include "devsim/PrinterSim.h"
#include "platform/Cp1251.h"
#include "receipt/RecieptUnit.h"
#include "refund/CreditNoteQuestion.h"
#include "refund/DeviceFailureText.h"
#include "refund/RefundOutcomeText.h"
#include "register/OpenRegister.h"
#include "serial/ComPortError.h"
#include "serial/MyCPort.h"

namespace {

using platform::Cp;

using SearchTest = FormFixture;

TEST_F(SearchTest, StartUpFillsTheWindowAndTheCloseLogsAndSaves) {
  TMainForm& form = Start();
  // The port comes from the settings file the fixture writes, and lands in the global ComPortName
  // that later searches and the close read.
  EXPECT_EQ(ComPortName, "COM12");
  ASSERT_FALSE(view_.ports.empty());
  EXPECT_EQ(view_.ports[0], "COM12");  // the port directory comes first
  EXPECT_EQ(view_.portIndex, 0);
  EXPECT_EQ(view_.Memo(), msgRecieptContents);
  EXPECT_EQ(view_.status[0], "storno. [" + GetVersionText("") + "]");
  EXPECT_EQ(view_.status[1], "COM12");
  EXPECT_EQ(view_.attachedIni, dir_.File("storno.ini"));
  EXPECT_TRUE(form.HasPrinter());
  // The memo history stays at one entry, so the start-up filling runs only on the first show.
  form.FormShow();  // a second show does nothing
  EXPECT_EQ(view_.memoHistory.size(), 1u);

  // "No" keeps the window; any other answer closes, saves the port and logs the closing lines.
  ComPortName = "COM5";
  // canClose starts true, so the No answer has to clear it rather than leave it unset.
  bool canClose = true;
  view_.confirmAnswers = {mrNo};
  form.FormCloseQuery(canClose);
  EXPECT_FALSE(canClose);
  EXPECT_TRUE(form.HasPrinter());
  // mrCancel is neither Yes nor No, which shows that anything but No closes; the COM5 set above is
  // what the ini must hold afterwards.
  view_.confirmAnswers = {mrCancel};
  form.FormCloseQuery(canClose);
  EXPECT_TRUE(canClose);
  EXPECT_FALSE(form.HasPrinter());
  EXPECT_EQ(view_.questions, (std::vector<std::string>{msgConfirmClose, msgConfirmClose}));
  EXPECT_NE(TempDir::Read(dir_.File("storno.ini")).find("COMPORT=COM5"), std::string::npos);
  EXPECT_TRUE(LogHasInOrder({"[INFO]storno[" + GetVersionText("") + "] started",
                             "[INFO]Application closed\r\n", "[INFO]**********\r\n"}));
}

// The option's COM12 overrides the ini's COM3 for this run, and with WriteSettings off the close
// leaves COM3 in the file.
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
  // Leading blanks pass, but the "12 " case below shows that trailing ones do not.
  Search(" 1001");  // blanks before the digits are accepted
  ASSERT_NE(form.Reciept(), nullptr) << (view_.errors.empty() ? "" : view_.errors[0]);
  EXPECT_TRUE(view_.refundEnabled);
  EXPECT_TRUE(view_.errors.empty());
  EXPECT_EQ(form.Reciept()->Header->RecieptNo, 1001);
  EXPECT_EQ(form.Reciept()->Header->FMIN, "50123456");
  EXPECT_NE(view_.Memo().find(Cp("ФИСКАЛЕН БОН")), std::string::npos);
  // The heading with the number is shown first and then replaced by the receipt text, so it sits
  // second to last in the history.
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
  // Counted after a good search, so any refused text that reached the journal would raise the
  // count.
  const size_t frames = journal_->FramesReceived().size();
  // Zero, a sign, letters, empty, blanks only, a trailing blank and an over-long number must all
  // fail the same way, with one message each.
  for (const std::string text : {"0", "-5", "abc", "", "   ", "12 ", "99999999999"}) {
    view_.errors.clear();
    Search(text);
    EXPECT_EQ(view_.errors, std::vector<std::string>{msgError + "\r" + msgInvalidRecieptNo})
        << "'" << text << "'";
    EXPECT_TRUE(view_.refundEnabled);  // the receipt found before is still held and shown
  }
  EXPECT_EQ(journal_->FramesReceived().size(), frames);
  EXPECT_EQ(Log().find("Serach for reciept: 0"), std::string::npos);

  // Enter searches only when the field is not blank; on a blank one the old receipt goes and
  // the pane says what to type.
  view_.errors.clear();
  view_.recieptNoText = "  ";
  // Key 13 is Enter; a field of blanks only clears the held receipt instead of reporting an error.
  form.eRecieptNoKeyDown(13);
  EXPECT_TRUE(view_.errors.empty());
  EXPECT_EQ(form.Reciept(), nullptr);
  EXPECT_FALSE(view_.refundEnabled);
  EXPECT_EQ(view_.Memo(), msgTypeRecieptNo);
  view_.recieptNoText = "1002";
  // Key 65 is the letter A, which must not start a search, so the frame count stays put.
  form.eRecieptNoKeyDown(65);
  EXPECT_EQ(journal_->FramesReceived().size(), frames);
  form.eRecieptNoKeyDown(13);
  ASSERT_NE(form.Reciept(), nullptr);
  EXPECT_EQ(form.Reciept()->Header->RecieptNo, 1002);
}

TEST_F(SearchTest, ARejectedReceiptTextIsReportedAndTheTextStaysShown) {
  // Unlike the well-formed receipts, this data is a lone plu line with no r_fiscal or header line,
  // so parsing fails while the journal's display text is still shown.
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
  // A journal that never answers gives the connect error under the port name and leaves the
  // "contents of" heading in the memo.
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
  // A port linked to nothing: the connection fails under its name and says that the port is not
  // there; the tail decides the number.
  std::filesystem::create_symlink(dir_.File("no-such-tty"), dir_.File("ports/com13"));
  TMainForm& form = Start();
  for (const auto& [name, logged] : std::vector<std::pair<std::string, std::string>>{
           {"COM13", "Closing connection COM13."}, {"COMX", "Closing connection COM1."}}) {
    ComPortName = name;
    view_.errors.clear();
    Search("1001");
    EXPECT_EQ(form.Reciept(), nullptr);
    EXPECT_EQ(view_.status[1], name);
    ASSERT_EQ(view_.errors.size(), 1u);
    EXPECT_EQ(view_.errors[0].find(msgError + "\r" + msgConnectError + " " + name), 0u);
    EXPECT_TRUE(LogHasInOrder({logged}));
  }
  // Errors are cleared on each pass, so exactly one must remain from the last name.
  EXPECT_EQ(view_.errors.size(), 1u);
}

// ---- the messages that point to the cause ----

TEST_F(SearchTest, AReceiptTheJournalRefusesIsNotFoundNotAPrinterFault) {
  TMainForm& form = Start();
  Search("1001");
  // The journal's "not found" answer becomes a message about the receipt and the journal, not a
  // device fault.
  Search("999999");
  EXPECT_EQ(form.Reciept(), nullptr);
  EXPECT_FALSE(view_.refundEnabled);
  EXPECT_EQ(view_.errors,
            std::vector<std::string>{msgError + "\r" + msgReciept + " 999999 " + msgNotInJournal});
  EXPECT_EQ(view_.errors[0], msgError + "\r" +
                                 Cp("Касова бележка 999999 не е намерена в електронната "
                                    "контролна лента"));
  // The device's own words go to the log.
  EXPECT_TRUE(LogHasInOrder({"[ERROR]Search reciept failed:  ", "Document not found"}));
  // A failed search also resets the preview to its default.
  EXPECT_EQ(view_.preview, TRefundPreview{});  // the last receipt's preview is gone with it
}

TEST_F(SearchTest, APortHeldByAnotherProgramIsSaidSo) {
  TMainForm& form = Start();
  // Opening the port first makes the form's open fail as busy; once the holder closes it, the same
  // search succeeds.
  TComPort holder;  // as another program holding the line would
  holder.SetPort("COM12");
  holder.SetEvents(TComEvents{});
  holder.OpenPort();
  Search("1001");
  EXPECT_EQ(form.Reciept(), nullptr);
  EXPECT_EQ(view_.errors,
            std::vector<std::string>{msgError + "\r" + msgConnectError + " COM12\r" + msgPortBusy});
  holder.ClosePort();
  view_.errors.clear();
  Search("1001");
  EXPECT_NE(form.Reciept(), nullptr);
  EXPECT_TRUE(view_.errors.empty());
}

// Each open errno maps to one extra cause line; EIO has none and gives only the plain connect
// text.
TEST(ConnectFailureText, NamesTheCauseOfARefusedOpen) {
  const std::string plain = msgConnectError + " COM3";
  const struct {
    int error;
    std::string expected;
  } cases[] = {
      {EBUSY, plain + "\r" + msgPortBusy},
      {EACCES, plain + "\r" + msgPortNoAccess},
      {EPERM, plain + "\r" + msgPortNoAccess},
      {ENOENT, plain + "\r" + msgPortMissing},
      {ENODEV, plain + "\r" + msgPortMissing},
      {ENXIO, plain + "\r" + msgPortMissing},
      {EIO, plain},
  };
  for (const auto& c : cases) {
    // As the journal link and the printer driver word it around the port object's message.
    const std::string port = EComPort(CError_OpenFailed, c.error).what();
    for (const std::string& text :
         {"Device communication error.\r\nFail opening com port:  [COM3]\r\n" + port +
              "\r\n[OpenDevice]",
          "Failed open port COM3/115200 " + port}) {
      EXPECT_EQ(PortOpenErrorNumber(text), c.error) << text;
      EXPECT_EQ(ConnectFailureText("COM3", text), c.expected) << text;
    }
  }
  // The no-access hint names the dialout group, which grants serial port access on Linux.
  EXPECT_NE(msgPortNoAccess.find("dialout"), std::string::npos);
  // A failure after the open says nothing of the port.
  const std::string after = EComPort(CError_ReadFailed, EBUSY).what();
  EXPECT_EQ(ConnectFailureText("COM3", after), plain);
  EXPECT_EQ(ConnectFailureText("COM3", "Device does not respond."), plain);
}

// Built by hand instead of through Start() so that port discovery can point at empty directories
// before FormCreate runs.
TEST_F(SearchTest, AMachineWithoutSerialPortsSaysSoAtStart) {
  std::filesystem::create_directory(dir_.File("sys"));
  std::filesystem::create_directory(dir_.File("empty-ports"));
  TStartOptions options;
  options.ExePath = exePath_;
  form_ = std::make_unique<TMainForm>(view_, options);
  form_->SetPortDiscovery({dir_.File("sys"), dir_.File("empty-ports")});
  form_->FormCreate();
  form_->FormShow();
  EXPECT_TRUE(view_.ports.empty());
  EXPECT_EQ(view_.status[1], msgNoSerialPorts);
  EXPECT_EQ(view_.preview.Notice, msgNoSerialPortsFound);
  EXPECT_FALSE(view_.preview.RefundAllowed);
  // The port of the settings is still the one a search tries.
  Search("1001");
  EXPECT_NE(form_->Reciept(), nullptr);
  EXPECT_EQ(view_.status[1], "COM12");
}

// The error's log line is on disk before its box is shown: a box left open, or a program
// killed with it open, loses nothing.
class LogCheckingView : public ScriptedView {
 public:
  std::string logPath;
  std::vector<std::string> logAtError;
  // Reads the log file at the moment the box would appear, before recording the error.
  void ShowError(const std::string& text) override {
    logAtError.push_back(TempDir::Read(logPath));
    ScriptedView::ShowError(text);
  }
};

// Uses its own view and form, so the fixture's view plays no part; 999999 is not in the journal
// and fails the search.
TEST_F(SearchTest, TheErrorIsLoggedBeforeItsBoxIsShown) {
  LogCheckingView view;
  view.logPath = dir_.File("Log/storno_Log.txt");
  TStartOptions options;
  options.ExePath = exePath_;
  TMainForm form(view, options);
  form.FormCreate();
  form.FormShow();
  view.recieptNoText = "999999";
  form.btnSearchClick();
  ASSERT_EQ(view.logAtError.size(), 1u);
  EXPECT_NE(view.logAtError[0].find("[ERROR]Search reciept failed:  "), std::string::npos);
}

// ---- the preview ----

TEST_F(SearchTest, ThePreviewDecidesTheRefundButton) {
  // An article in a tax group the printer does not have: the refund could not be printed whole.
  journal_->AddReceipt(78, "SHOWN",
                       "r_fiscal,2026-01-15T10:32:05,78\r\nheader,1,1,OP@DT000001-0001-0000078\r\n"
                       "plu,1,1.000,1.00,2,Bread\r\nplu,1,1.000,2.00,9,Odd\r\n"
                       "pt,0,3.00,1.00000,EUR,0,0\r\n");
  TMainForm& form = Start();
  const struct {
    const char* number;
    bool enabled;
    std::string refusal;
  } cases[] = {
      {"1001", true, ""},
      {"1010", false, msgAnnulledReciept},
      {"1011", false, msgRefundReciept},
      {"78", false, msgCannotPrintWhole + "\r" + msgJournalLine + ": 4"},
      {"1009", true, ""},
  };
  // 1009 comes last, so its credit note title is what the refused search below must leave showing.
  for (const auto& c : cases) {
    Search(c.number);
    ASSERT_NE(form.Reciept(), nullptr) << c.number;
    EXPECT_EQ(view_.refundEnabled, c.enabled) << c.number;
    EXPECT_EQ(view_.preview.RefundAllowed, c.enabled) << c.number;
    EXPECT_EQ(view_.preview.Refusal, c.refusal) << c.number;
    EXPECT_FALSE(view_.preview.Title.empty()) << c.number;
    // A pay-back line appears exactly when the refund is allowed.
    EXPECT_EQ(view_.preview.PayBack.empty(), !c.enabled) << c.number;
  }
  // A number refused before the search leaves the receipt, its preview and the button as they were.
  Search("abc");
  EXPECT_TRUE(view_.refundEnabled);
  EXPECT_EQ(view_.preview.Title, msgPreviewCreditNote + " 123");
}

// Refunded in full already: the preview names the refund, pays nothing and offers no refund (a
// repeat is a command of its own).
TEST_F(SearchTest, AReceiptRefundedAlreadyIsNamedInThePreviewAndPaysNothing) {
  {
    // Writes a closed attempt for 1001 with 490 cents paid back and close-all receipt 42, as an
    // earlier run would have.
    auto store = refreg::OpenRefundRegister(dir_.File("storno-refunds.db"));
    refreg::RefundAttempt a;
    a.PrinterFmin = a.ReceiptFmin = "50123456";
    a.ReceiptNo = 1001;
    store->Begin(a);
    a.State = refreg::AttemptState::Closed;
    a.OpenAllReceipt = 41;
    a.CloseAllReceipt = 42;
    a.PaidBackCents = 490;
    store->Update(a);
  }
  TMainForm& form = Start();
  Search("1001");
  ASSERT_NE(form.Reciept(), nullptr);
  EXPECT_FALSE(view_.refundEnabled);
  EXPECT_TRUE(view_.preview.RepeatAllowed);
  EXPECT_EQ(view_.preview.PayBack, msgPreviewPayBack + ": 0.00 EUR");
  EXPECT_NE(view_.preview.Earlier.find(Cp("Сторно No 42, ")), std::string::npos);
  const std::string& notice = view_.preview.Notice;
  // The notice starts with the already-refunded line and then the refund date, whose first two
  // digits are 20.
  EXPECT_EQ(notice.find(msgAlreadyRefunded + "\r" + msgRefundDate + ": 20"), 0u) << notice;
  EXPECT_NE(notice.find("\r" + msgRefundReceiptNo + ": 42"), std::string::npos) << notice;
  // The same printer has no register entry for 1006, so its notice is empty.
  Search("1006");  // another receipt of the same printer: nothing to say
  EXPECT_EQ(view_.preview.Notice, "");
}

TEST_F(SearchTest, AnUnreadableRegisterIsSaidInThePreviewAndDoesNotFailTheSearch) {
  // 4096 bytes of 'x' do not form a register file; the search still succeeds and only the notice
  // reports it.
  TempDir::Write(dir_.File("storno-refunds.db"), std::string(4096, 'x'));  // not a register
  TMainForm& form = Start();
  Search("1001");
  ASSERT_NE(form.Reciept(), nullptr);
  EXPECT_TRUE(view_.errors.empty());
  EXPECT_EQ(view_.preview.Notice, msgRegisterUnread);
  EXPECT_TRUE(view_.refundEnabled);  // the refund itself reports the register
  EXPECT_TRUE(LogHasInOrder({"[ERROR]Refund register not read: "}));
}

TEST_F(SearchTest, EverySearchLeavesTheFocusInTheNumberField) {
  Start();
  for (const std::string text : {"1001", "abc", "999999"}) {
    const int before = view_.focusCount;
    Search(text);
    // The focus returns once per search, whether it found a receipt, refused the text or failed in
    // the journal.
    EXPECT_EQ(view_.focusCount, before + 1) << text;
  }
}

// ---- the history ----

TEST_F(SearchTest, AReceiptChosenFromTheHistoryIsSearched) {
  {
    // Two attempts with reason 'O', begun in number order, so 1006 is the newer and lists first.
    auto store = refreg::OpenRefundRegister(dir_.File("storno-refunds.db"));
    for (int32_t n : {1004, 1006}) {
      refreg::RefundAttempt a;
      a.ReceiptFmin = "50123456";
      a.ReceiptNo = n;
      a.Reason = 'O';
      store->Begin(a);
    }
  }
  TMainForm& form = Start();
  view_.historyAnswers = {1004};
  // The number chosen in the history list is put into the field and then searched.
  form.btnHistoryClick();
  ASSERT_EQ(view_.histories.size(), 1u);
  const THistoryList& list = view_.histories[0];
  ASSERT_EQ(list.Rows.size(), 2u);
  EXPECT_EQ(list.Rows[0].RecieptNo, 1006);  // newest first
  EXPECT_EQ(list.Rows[0].Cells[2], msgReasonOperError);
  EXPECT_EQ(list.Rows[0].Cells.size(), list.Headings.size());
  EXPECT_EQ(view_.recieptNoText, "1004");
  ASSERT_NE(form.Reciept(), nullptr);
  EXPECT_EQ(form.Reciept()->Header->RecieptNo, 1004);

  // With no queued answer the list returns 0, which searches nothing and keeps 1001.
  view_.historyAnswers.clear();  // closed without a choice: nothing is searched
  Search("1001");
  form.btnHistoryClick();
  EXPECT_EQ(form.Reciept()->Header->RecieptNo, 1001);
}

// ---- texts the refund uses ----

TEST(CreditNoteQuestion, AnInvalidNumberIsAskedAgain) {
  // The last case shows that a repeated identical slip throws instead of asking again, after its
  // one error box has been shown.
  const struct {
    const char* what;
    std::vector<std::pair<bool, std::string>> answers;
    bool result;
    std::string text;
    size_t errors;
    bool thrown;
  } cases[] = {
      {"valid at once", {{true, "5001"}}, true, "5001", 0, false},
      {"slip, then valid", {{true, "50a1"}, {true, "5001"}}, true, "5001", 1, false},
      {"zero, then cancelled", {{true, "0"}, {false, ""}}, false, "", 1, false},
      {"cancelled", {{false, ""}}, false, "", 0, false},
      {"the same slip twice", {{true, "x"}, {true, "x"}}, false, "", 1, true},
  };
  for (const auto& c : cases) {
    ScriptedView view;
    view.inputAnswers.assign(c.answers.begin(), c.answers.end());
    std::string text;
    bool result = false;
    bool thrown = false;
    // The answerer is created inside the try, so anything thrown while asking is caught here.
    try {
      TViewAnswerer answerer(view);
      result = AskCreditNoteNo(answerer, text);
    } catch (const EUserMsgError& e) {
      thrown = true;
      EXPECT_TRUE(e.UserMsg().empty()) << c.what;  // the operator has read it already
    }
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
    EXPECT_EQ(thrown, c.thrown) << c.what;
    EXPECT_EQ(view.errors.size(), c.errors) << c.what;
    for (const std::string& error : view.errors)
      EXPECT_EQ(error, msgError + "\r" + msgInvalidInvoiceNo);
  }
}

// Cents are shown with two decimals: 490 gives 4.90 and 12000 gives 120.00.
TEST(RefundSuccessText, NamesTheRefundReceiptTheAmountAndACreditNote) {
  refreg::RefundAttempt a;
  a.ReceiptNo = 1001;
  a.OpenAllReceipt = 41;
  a.CloseAllReceipt = 42;
  a.PaidBackCents = 490;
  EXPECT_EQ(RefundSuccessText(a), msgStornoOk + " No:1001\r" + msgRefundReceiptNo + ": 42\r" +
                                      msgPaidBack + ": 4.90 EUR");
  a.ReceiptNo = 1009;
  a.CreditNoteNo = 77;    // the number the printer used, which may not be the one typed
  a.CloseAllReceipt = 0;  // found closed after the close's answer was lost
  a.PaidBackCents = 12000;
  // A credit note number comes first; with CloseAllReceipt at 0, the refund receipt line falls
  // back to OpenAllReceipt, 41.
  EXPECT_EQ(RefundSuccessText(a), msgStornoOk + " No:1009\r" + msgCreditNoteNo + ": 77\r" +
                                      msgRefundReceiptNo + ": 41\r" + msgPaidBack + ": 120.00 EUR");
}

// Even with YesToAll set, a question asked with No as the default is answered No.
TEST(TerminalView, YesToEverythingNeverAnswersADefaultNoQuestion) {
  TTerminalView::TAnswers answers;
  answers.YesToAll = true;
  TTerminalView view(answers, stdout, stderr, nullptr);
  EXPECT_EQ(view.ConfirmYesNo("?"), mrYes);
  EXPECT_EQ(view.ConfirmYesNoDefaultNo("?"), mrNo);
}

// The "Тест" button: the printer's identity in the information box and the status bar, or the
// failure reported.
class PrinterTestTest : public FormFixture {
 protected:
  // Gives the printer its own diagnostic answer, whose first field is the device name and fifth
  // the serial number shown below.
  void AddSides(devsim::SimDevice& device) override {
    printer_ = std::make_shared<devsim::PrinterSim>();
    printer_->SetDiagnosticAnswer("TESTPRN,2.00 01FEB26 0900,0000,00000000,DT000042,50999999");
    device.AddSide(printer_);
  }
  std::shared_ptr<devsim::PrinterSim> printer_;
};

TEST_F(PrinterTestTest, ShowsTheIdentityOrReportsTheSilence) {
  TMainForm& form = Start();
  // Cleared first so the identity checked below can come only from this click.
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
