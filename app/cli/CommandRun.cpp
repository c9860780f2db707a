/*
 * Turns a parsed command line into one run of the desk form with a terminal view. RunCommand
 * adjusts its copy of the start options and builds the view's preset answers from the line. It
 * then creates, shows and closes the form around Perform, which presses the form's buttons or
 * calls its methods for the chosen command and writes results to the output stream. The exit
 * status comes from the form's last result or from a check made here. With a demo device, a refund
 * also prints the simulated paper roll.
 */
#include "app/cli/CommandRun.h"

#include "app/cli/TerminalView.h"
#include "app/demo/DemoDevice.h"
#include "app/desk/MainUnit.h"
#include "app/service/ServiceRun.h"
#include "base/CustomMessages.h"
#include "base/StrResUnit.h"
#include "platform/Console.h"
#include "platform/Cp1251.h"
#include "refund/DeskRegister.h"
#include "refund/SearchInput.h"

namespace {

// Texts are converted from the terminal's UTF-8 to cp1251 for the view. --reason maps 'O' to
// mrYes, 'R' to mrNo and any other letter to mrOk, so the choice dialog is answered without
// asking.
TTerminalView::TAnswers AnswersOf(const TCommandLine& line, std::FILE* in) {
  TTerminalView::TAnswers answers;
  answers.RecieptNoText = platform::Utf8ToCp1251(line.RecieptNoText);
  if (line.Reason) answers.Choice = *line.Reason == 'O' ? mrYes : *line.Reason == 'R' ? mrNo : mrOk;
  if (line.CreditNote) answers.InputText = platform::Utf8ToCp1251(*line.CreditNote);
  answers.YesToAll = line.Yes;
  answers.Interactive = platform::IsInteractive(in);
  return answers;
}

// arDone gives 0, arStopped gives 2, and arFailed or any value outside the switch gives 1.
int ExitStatusOf(TActionResult result) {
  switch (result) {
    case TActionResult::arDone:
      return 0;
    case TActionResult::arStopped:
      return 2;
    case TActionResult::arFailed:
      break;
  }
  return 1;
}

// Runs the command on a shown form; returns the exit status.
int Perform(const TCommandLine& line, TMainForm& form, TTerminalView& view, std::FILE* out) {
  switch (line.Command) {
    case TCommand::cmdPorts:
      // No list at all, with the reason shown (the system's port discovery failed), is a failure;
      // an empty list is an answer.
      if (view.Ports().empty() && view.ErrorsShown() > 0) return 1;
      for (const std::string& port : view.Ports()) TTerminalView::WriteText(out, port);
      return 0;
    case TCommand::cmdTest:
      form.btnTestPrnClick();
      return ExitStatusOf(form.LastResult());
    case TCommand::cmdNewRegister:
      try {
        TTerminalView::WriteText(out, msgNewRegisterStarted + " " + StartNewRegister());
        return 0;
      } catch (const EUserMsgError& e) {
        view.ShowError(msgError + "\r" + e.UserMsg());
        return 1;
      }
    case TCommand::cmdSettle: {
      // Settle relies on Printed having a value. A receipt number that does not parse to one above
      // zero fails before the form is touched.
      const int n = RecieptNumberOf(platform::Utf8ToCp1251(line.RecieptNoText));
      if (n <= 0) {
        view.ShowError(msgError + "\r" + msgInvalidRecieptNo);
        return 1;
      }
      form.SettleRefund(n, *line.Printed);
      return ExitStatusOf(form.LastResult());
    }
    case TCommand::cmdHistory: {
      // An empty N passes no number to RefundHistory; a given one must parse above zero.
      std::optional<int32_t> number;
      if (!line.RecieptNoText.empty()) {
        const int n = RecieptNumberOf(platform::Utf8ToCp1251(line.RecieptNoText));
        if (n <= 0) {
          view.ShowError(msgError + "\r" + msgInvalidRecieptNo);
          return 1;
        }
        number = n;
      }
      std::string text;
      if (!form.RefundHistory(number, text)) return 1;
      TTerminalView::WriteText(out, text);
      return 0;
    }
    case TCommand::cmdSearch:
    case TCommand::cmdRefund:
      form.btnSearchClick();
      // A search that found nothing leaves no receipt, and the command fails.
      if (form.Reciept() == nullptr) return 1;
      TTerminalView::WriteText(out, view.Memo());
      // The search's plan is of all that is left; a refund of some articles plans its own.
      if (!view.PlanText().empty() && (line.Command == TCommand::cmdSearch || line.Items.empty()))
        TTerminalView::WriteText(out, view.PlanText());
      if (line.Command == TCommand::cmdSearch) return 0;
      form.OKbtnClick();
      return ExitStatusOf(form.LastResult());
    // Any other command ends with 64.
    default:
      return 64;
  }
}

}  // namespace

int RunCommand(const TCommandLine& line, TStartOptions options, std::FILE* out, std::FILE* err,
               std::FILE* in, const TDemoDevice* demo) {
  options.WriteSettings = false;
  options.AskOnClose = false;
  if (line.Command == TCommand::cmdServe) return RunService(line.Serve, options, out, err);
  // A repeated refund is never asked on the command line: --again says it, --yes does not.
  options.AskRepeat = false;
  options.AllowRepeat = line.Again;
  options.RefundItems = line.Items;
  TTerminalView view(AnswersOf(line, in), out, err, in);
  int status = 1;
  {
    // The form lives only in this block: it is created, shown, run and asked to close, and it is
    // destroyed before the demo roll is read.
    TMainForm form(view, options);
    form.FormCreate();
    form.FormShow();
    status = Perform(line, form, view, out);
    bool canClose = true;
    form.FormCloseQuery(canClose);
  }
  // Only a refund prints the roll, and only when the simulated printer has printed something.
  if (demo != nullptr && line.Command == TCommand::cmdRefund) {
    const std::string roll = demo->PaperRoll();
    if (!roll.empty()) {
      TTerminalView::WriteText(out,
                               platform::Cp("--- хартиената лента на симулирания принтер ---"));
      TTerminalView::WriteText(out, roll);
    }
  }
  return status;
}
