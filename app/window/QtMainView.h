#pragma once

#include <QPointer>
#include <memory>
#include <optional>
#include <string>

#include "app/desk/MainView.h"
#include "app/window/ActionRunner.h"
#include "app/window/WaitUnit.h"
#include "app/windowlogic/WindowStateStore.h"

class TMainForm;
class TStornoWindow;
class QWidget;

// The Qt view of TMainForm. Operator actions (search, test, refund) run on a worker thread while
// the window takes no input; every view call made from there is carried to the main thread and
// waited for. Quick handlers (first show, port choice, close) run on the main thread itself.
class TQtMainView : public TMainView {
 public:
  TQtMainView();
  ~TQtMainView() override;
  TQtMainView(const TQtMainView&) = delete;
  TQtMainView& operator=(const TQtMainView&) = delete;

  // The behaviour behind the window; set before the window is shown.
  void SetForm(TMainForm* form) { form_ = form; }
  TStornoWindow& Window() const { return *window_; }
  TWaitWindow& Wait() { return wait_; }
  bool ActionRunning() const { return runner_.Busy(); }
  // Blocks until a running action has ended (main thread; serves the action's calls meanwhile).
  void WaitForAction();

  // Runs `action` on the worker thread with the window closed to input; false when one is
  // already running.
  bool RunAction(std::function<void()> action);

  std::string RecieptNoText() override;
  void SetRecieptNoText(const std::string& text) override;
  void FocusRecieptNo() override;
  void SetMemoReciept(const std::string& text) override;
  // The window shows the preview instead (the plan text is the command line's).
  void SetPlanText(const std::string&) override {}
  void SetPreview(const TRefundPreview& preview) override;
  void SetRefundEnabled(bool enabled) override;
  void SetPortItems(const std::vector<std::string>& items) override;
  void SetPortIndex(int index) override;
  std::string PortComboText() override;
  void SetStatusPanel(int panel, const std::string& text) override;
  void ShowError(const std::string& text) override;
  void ShowInfo(const std::string& text) override;
  TModalResult ConfirmYesNo(const std::string& text) override;
  TModalResult ConfirmYesNoDefaultNo(const std::string& text) override;
  TModalResult ConfirmYesNoFocusNo(const std::string& text) override;
  bool InputQuery(const std::string& caption, const std::string& prompt,
                  std::string& value) override;
  int MessageDlgWithCaptions(const std::string& message, TMsgDlgType type,
                             const std::vector<TMsgDlgBtn>& buttons,
                             const std::vector<std::string>& captions,
                             const TChoiceButtons& look = {}) override;
  int ShowRefundHistory(const THistoryList& list) override;
  void ShowWait(const std::string& text) override;
  void HideWait() override;
  void AttachWindowState(const std::string& iniPath) override;

 private:
  void WireControls();
  TModalResult AskYesNo(const std::string& text, TMsgDlgBtn defaultButton);
  void FirstShow();
  bool CloseQuery();
  void ActionEnded(const std::string& failure);
  void SaveWindowState();
  void DescribeRefundButton();

  std::unique_ptr<TStornoWindow> window_;
  TWaitWindow wait_;
  TActionRunner runner_;
  TMainForm* form_ = nullptr;
  std::string iniPath_;
  std::optional<TWindowState> stateAtClose_;
  QPointer<QWidget> focusAfterAction_;
  QString payBack_;  // what the refund of the receipt held pays back, for the reason dialog
  QString refusal_ = QStringLiteral("Няма намерена касова бележка");  // why the refund is off
};
