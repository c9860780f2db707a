#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/desk/MainView.h"

// The view of a command run: everything happens on the calling thread. Information boxes go to
// the output stream, error boxes to the error stream, both as UTF-8 with each "\r" a line break.
// Questions take the answers given on the command line; a question without one is asked on the
// terminal when input is one, and otherwise counts as declined.
class TTerminalView : public TMainView {
 public:
  struct TAnswers {
    std::string RecieptNoText;             // the receipt-number field (cp1251)
    std::optional<int> Choice;             // result of the choice dialog (6, 7, 1 or 2)
    std::optional<std::string> InputText;  // text of the input box (cp1251)
    bool YesToAll = false;                 // Yes to every Yes/No question
    bool Interactive = false;              // unanswered questions go to the terminal
  };

  TTerminalView(TAnswers answers, std::FILE* out, std::FILE* err, std::FILE* in);

  std::string RecieptNoText() override { return answers_.RecieptNoText; }
  void SetRecieptNoText(const std::string& text) override { answers_.RecieptNoText = text; }
  void FocusRecieptNo() override {}
  void SetMemoReciept(const std::string& text) override { memo_ = text; }
  // Kept, and printed by the command under the receipt text.
  void SetPlanText(const std::string& text) override { plan_ = text; }
  // The command line prints the plan text instead.
  void SetPreview(const TRefundPreview&) override {}
  void SetRefundEnabled(bool enabled) override { refundEnabled_ = enabled; }
  void SetPortItems(const std::vector<std::string>& items) override { ports_ = items; }
  void SetPortIndex(int index) override { portIndex_ = index; }
  std::string PortComboText() override;
  void SetStatusPanel(int panel, const std::string& text) override;

  void ShowError(const std::string& text) override;
  void ShowInfo(const std::string& text) override;
  TModalResult ConfirmYesNo(const std::string& text) override;
  // Asked on the terminal only; --yes never answers it.
  TModalResult ConfirmYesNoDefaultNo(const std::string& text) override;
  bool InputQuery(const std::string& caption, const std::string& prompt,
                  std::string& value) override;
  int MessageDlgWithCaptions(const std::string& message, TMsgDlgType type,
                             const std::vector<TMsgDlgBtn>& buttons,
                             const std::vector<std::string>& captions,
                             const TChoiceButtons& look = {}) override;
  // The history command prints the register itself; nothing is chosen here.
  int ShowRefundHistory(const THistoryList&) override { return 0; }
  void ShowWait(const std::string&) override {}
  void HideWait() override {}

  const std::string& Memo() const { return memo_; }
  const std::string& PlanText() const { return plan_; }
  const std::vector<std::string>& Ports() const { return ports_; }
  bool RefundEnabled() const { return refundEnabled_; }
  // How many error boxes were shown.
  int ErrorsShown() const { return errorsShown_; }

  // Writes cp1251 text to a stream as UTF-8, each "\r" (or "\r\n") one line break, ending with
  // a line break.
  static void WriteText(std::FILE* stream, const std::string& cp1251);

 private:
  std::optional<std::string> AskLine(const std::string& question);

  TAnswers answers_;
  std::FILE* out_;
  std::FILE* err_;
  std::FILE* in_;
  std::string memo_;
  std::string plan_;
  std::vector<std::string> ports_;
  int portIndex_ = -1;
  bool refundEnabled_ = false;
  int errorsShown_ = 0;
  std::string status_[3];
};
