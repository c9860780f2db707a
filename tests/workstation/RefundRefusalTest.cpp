// The refusals and stops of the refund that come before any printer contact.
#include <gtest/gtest.h>

#include "FormFixture.h"
#include "base/StrResUnit.h"
#include "platform/Cp1251.h"
#include "receipt/RecieptUnit.h"

namespace {

using platform::Cp;
using RefundRefusalTest = FormFixture;

// Each case names a journal receipt, the answers queued for the confirm, choice and input dialogs,
// and the expected outcome; whether error and technical are empty picks one of the three checks in
// the loop.
struct Case {
  const char* name;
  std::string recieptNo;
  std::vector<TModalResult> confirms;
  std::vector<int> choices;
  std::vector<std::pair<bool, std::string>> inputs;
  std::string error;      // "" : a quiet stop
  std::string technical;  // logged after "Do strono failed:  "; "": the error box, then asked
                          // again, and a quiet stop when the operator gives up
};

// All cases run on one started form, so each must leave it as the next one needs it: the receipt
// still held, the refund button as it was, no wait cursor left.
TEST_F(RefundRefusalTest, RefusalsAndStopsComeBeforeAnyPrinterContact) {
  const std::vector<Case> cases = {
      {"annulled", "1010", {}, {}, {}, msgAnnulledReciept, "Annulled reciept can't cancel"},
      {"refund receipt", "1011", {}, {}, {}, msgRefundReciept, "Can't cancel refund reciept"},
      {"tax base on a plain receipt",
       "1001",
       {},
       {mrOk},
       {},
       msgTaxBaseInvoiceOnly,
       "Invalid storno reason"},
      {"reason cancelled", "1001", {}, {mrCancel}, {}, "", ""},
      {"reason dialog closed oddly", "1001", {}, {mrNone}, {}, "", ""},
      {"cash-only declined", "1002", {mrNo}, {}, {}, "", ""},
      {"credit note cancelled", "1009", {}, {mrNo}, {{false, ""}}, "", ""},
      {"credit note empty", "1009", {}, {mrNo}, {{true, ""}}, msgInvalidInvoiceNo, ""},
      {"credit note zero", "1009", {}, {mrNo}, {{true, "0"}}, msgInvalidInvoiceNo, ""},
      {"credit note not a number", "1009", {}, {mrOk}, {{true, "12a"}}, msgInvalidInvoiceNo, ""},
  };
  TMainForm& form = Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Search(c.recieptNo);
    ASSERT_NE(form.Reciept(), nullptr);
    view_.errors.clear();
    view_.questions.clear();
    // The queues are replaced, not appended to, so answers a case leaves unused cannot reach the
    // next case.
    view_.confirmAnswers.assign(c.confirms.begin(), c.confirms.end());
    view_.choiceAnswers.assign(c.choices.begin(), c.choices.end());
    view_.inputAnswers.assign(c.inputs.begin(), c.inputs.end());
    // The bytes the host has sent to the simulated device are read before the click; the equality
    // after it shows that no command reached the printer.
    const uint64_t bytesBefore = device_->BytesFromHost();
    const int focusBefore = view_.focusCount;
    const bool enabledBefore = view_.refundEnabled;  // as the search left the button
    form.OKbtnClick();
    EXPECT_EQ(device_->BytesFromHost(), bytesBefore);  // the printer saw nothing
    // An empty error means a quiet stop: no error box, and the result is a stop rather than a
    // failure.
    if (c.error.empty()) {
      EXPECT_TRUE(view_.errors.empty());
      EXPECT_EQ(form.LastResult(), TActionResult::arStopped);
    } else if (c.technical.empty()) {
      // An invalid credit-note number is shown and asked again: the refund goes on.
      EXPECT_EQ(view_.errors, std::vector<std::string>{msgError + "\r" + c.error});
      EXPECT_EQ(form.LastResult(), TActionResult::arStopped);
    } else {
      EXPECT_EQ(view_.errors, std::vector<std::string>{msgError + "\r" + c.error});
      EXPECT_EQ(form.LastResult(), TActionResult::arFailed);
      // Only a real refusal is logged as a failed refund; the re-asked credit-note number and the
      // quiet stops are not.
      EXPECT_TRUE(LogHasInOrder({"[ERROR]Do strono failed:  " + c.technical + "\r\n"}));
    }
    EXPECT_NE(form.Reciept(), nullptr);  // kept for another try
    EXPECT_EQ(view_.refundEnabled, enabledBefore);
    // Focus is given back exactly once on every path, quiet stops included.
    EXPECT_EQ(view_.focusCount, focusBefore + 1);
    EXPECT_EQ(view_.waitDepth, 0);
  }
  // No case gets as far as starting the refund, so the log never shows its beginning.
  EXPECT_EQ(Log().find("Begin storno"), std::string::npos);
}

// Answering yes to the cash-only question and cancelling the reason gives exactly two questions,
// and each opens with the receipt number line.
TEST_F(RefundRefusalTest, TheQuestionsNameTheReceipt) {
  TMainForm& form = Start();
  Search("1002");
  view_.confirmAnswers = {mrYes};
  view_.choiceAnswers = {mrCancel};
  form.OKbtnClick();
  const std::string head = msgRecieptNo + ": \"1002\"\r";
  const std::string paid = Cp("Платено с карта 24.90 EUR; връща се в брой 24.90 EUR.");
  EXPECT_EQ(view_.questions, (std::vector<std::string>{head + paid + "\r" + msgCashOnly + "?",
                                                       head + msgChooseReason + "?"}));
  // The first question spelled out whole, so a change to any string resource it is built from
  // shows up here.
  EXPECT_EQ(Cp("Касова бележка No: \"1002\"\rПлатено с карта 24.90 EUR; връща се в брой 24.90 "
               "EUR.\rМоже да се сторнира само в брой.\rМоля, потвърдете?"),
            view_.questions[0]);
}

TEST_F(RefundRefusalTest, NothingToRefundOrNoPrinterDriver) {
  TMainForm& form = Start();
  // With no search made, the refund is refused for want of a receipt, and the refusal is logged.
  form.OKbtnClick();
  EXPECT_EQ(view_.errors, std::vector<std::string>{msgError + "\r" + msgNoRecieptSelected});
  EXPECT_TRUE(LogHasInOrder({"[ERROR]Do strono failed:  No reciept selected"}));

  // A window whose first show never ran has no printer driver; the search still works.
  form_.reset();
  view_.errors.clear();
  TStartOptions options;
  options.ExePath = exePath_;
  form_ = std::make_unique<TMainForm>(view_, options);
  // Only FormCreate runs, without the first show that Start would give, so the printer driver is
  // never set up while the search still works.
  form_->FormCreate();
  ComPortName = "COM12";
  Search("1001");
  ASSERT_NE(form_->Reciept(), nullptr);
  form_->OKbtnClick();
  EXPECT_EQ(view_.errors, std::vector<std::string>{msgError + "\r" + msgPrinterInitError});
  // The printer test button meets the same refusal, and the log keeps both failures in this order.
  form_->btnTestPrnClick();
  EXPECT_EQ(view_.errors.back(), msgError + "\r" + msgPrinterInitError);
  EXPECT_TRUE(LogHasInOrder({"Do strono failed:  Fisc.printer is not initialized",
                             "Get printer info failed:  Fisc.printer is not initialized"}));
}

}  // namespace
