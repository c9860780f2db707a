#pragma once

#include <deque>
#include <string>
#include <vector>

#include "app/desk/MainView.h"

// A view that answers from queues (one per kind of question) and records everything shown. A
// question with nothing queued is declined, as an operator pressing Escape would.
class ScriptedView : public TMainView {
 public:
  std::string recieptNoText;
  std::deque<TModalResult> confirmAnswers;
  std::deque<int> choiceAnswers;
  std::deque<std::pair<bool, std::string>> inputAnswers;

  std::vector<std::string> errors;
  std::vector<std::string> infos;
  std::vector<std::string> questions;  // confirmations and choice dialogs, in order
  std::vector<std::string> memoHistory;
  std::string planText;
  TRefundPreview preview;
  std::vector<std::string> defaultNoQuestions;  // asked with No as the default (also in questions)
  std::vector<std::string> focusNoQuestions;    // asked with the focus on No (also in questions)
  std::vector<TChoiceButtons> choiceLooks;      // how each choice dialog showed its buttons
  std::deque<int> historyAnswers;               // the receipt chosen from the history list
  std::vector<THistoryList> histories;          // the lists shown
  std::vector<std::string> ports;
  int portIndex = -2;
  bool refundEnabled = false;
  std::string status[3];
  int waitDepth = 0;  // ShowWait calls not yet followed by HideWait
  int focusCount = 0;
  std::string attachedIni;

  std::string RecieptNoText() override { return recieptNoText; }
  void SetRecieptNoText(const std::string& text) override { recieptNoText = text; }
  void FocusRecieptNo() override { ++focusCount; }
  void SetMemoReciept(const std::string& text) override { memoHistory.push_back(text); }
  void SetPlanText(const std::string& text) override { planText = text; }
  void SetPreview(const TRefundPreview& value) override { preview = value; }
  void SetRefundEnabled(bool enabled) override { refundEnabled = enabled; }
  void SetPortItems(const std::vector<std::string>& items) override { ports = items; }
  void SetPortIndex(int index) override { portIndex = index; }
  std::string PortComboText() override {
    return portIndex >= 0 && portIndex < static_cast<int>(ports.size())
               ? ports[static_cast<size_t>(portIndex)]
               : "";
  }
  void SetStatusPanel(int panel, const std::string& text) override {
    if (panel >= 1 && panel <= 3) status[panel - 1] = text;
  }
  void ShowError(const std::string& text) override { errors.push_back(text); }
  void ShowInfo(const std::string& text) override { infos.push_back(text); }
  TModalResult ConfirmYesNo(const std::string& text) override {
    questions.push_back(text);
    if (confirmAnswers.empty()) return mrNo;
    const TModalResult r = confirmAnswers.front();
    confirmAnswers.pop_front();
    return r;
  }
  // Takes its answer from the same queue as ConfirmYesNo, so a script need not know which of the
  // two boxes a question comes in.
  TModalResult ConfirmYesNoDefaultNo(const std::string& text) override {
    defaultNoQuestions.push_back(text);
    return ConfirmYesNo(text);
  }
  TModalResult ConfirmYesNoFocusNo(const std::string& text) override {
    focusNoQuestions.push_back(text);
    return ConfirmYesNo(text);
  }
  int ShowRefundHistory(const THistoryList& list) override {
    histories.push_back(list);
    if (historyAnswers.empty()) return 0;
    const int r = historyAnswers.front();
    historyAnswers.pop_front();
    return r;
  }
  bool InputQuery(const std::string& caption, const std::string& prompt,
                  std::string& value) override {
    questions.push_back(caption + "|" + prompt);
    if (inputAnswers.empty()) return false;
    const auto answer = inputAnswers.front();
    inputAnswers.pop_front();
    if (answer.first) value = answer.second;
    return answer.first;
  }
  int MessageDlgWithCaptions(const std::string& message, TMsgDlgType,
                             const std::vector<TMsgDlgBtn>&, const std::vector<std::string>&,
                             const TChoiceButtons& look = {}) override {
    questions.push_back(message);
    choiceLooks.push_back(look);
    if (choiceAnswers.empty()) return mrCancel;
    const int r = choiceAnswers.front();
    choiceAnswers.pop_front();
    return r;
  }
  void ShowWait(const std::string&) override { ++waitDepth; }
  void HideWait() override { waitDepth = 0; }
  void AttachWindowState(const std::string& iniPath) override { attachedIni = iniPath; }

  std::string Memo() const { return memoHistory.empty() ? "" : memoHistory.back(); }
};
