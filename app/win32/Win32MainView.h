#pragma once

#include <windows.h>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>

#include "app/desk/MainView.h"
#include "app/win32/MainWindow.h"
#include "app/win32/WaitWindow.h"
#include "app/win32/WinCommon.h"
#include "app/windowlogic/WindowStateStore.h"

class TMainForm;

// The native Windows view of TMainForm. Operator actions (search, test, refund, history, repeat)
// run on a worker thread while the window takes no input; every view call made from there is
// sent to the window's thread (SendMessage, which the window's thread serves inside its modal
// loops too) and waited for. Quick handlers (first show, port choice, the choice of articles,
// close) run on the window's thread itself. Made and destroyed on the window's thread.
class TWin32MainView : public TMainView {
 public:
  TWin32MainView();
  ~TWin32MainView() override;
  TWin32MainView(const TWin32MainView&) = delete;
  TWin32MainView& operator=(const TWin32MainView&) = delete;

  // The behaviour behind the window; set before the window is shown.
  void SetForm(TMainForm* form) { form_ = form; }
  TWin32MainWindow& Window() const { return *window_; }
  TWaitWindow& Wait() { return *wait_; }
  bool ActionRunning() const { return busy_.load(); }
  // The first show: the stored window state, the window itself, then the form's start-up.
  void FirstShow(int showCommand);
  // Blocks until a running action has ended (window's thread; serves the action's calls
  // meanwhile).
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

 protected:
  // Runs `work` on the window's thread and waits for it; directly when already there. An
  // exception thrown by `work` reaches the caller.
  template <typename F>
  auto OnGui(F&& work) -> std::invoke_result_t<F>;

 private:
  void WireControls();
  void ActionEnded();
  bool CloseQuery();
  void SaveWindowState();
  void DescribeRefundButton();

  DWORD guiThread_;
  std::unique_ptr<TWin32MainWindow> window_;
  std::unique_ptr<TWaitWindow> wait_;
  TMainForm* form_ = nullptr;
  std::string iniPath_;
  std::optional<TWindowState> stateAtClose_;
  std::wstring payBack_;  // what the refund of the receipt held pays back, for the reason dialog
  std::wstring refusal_ = L"Няма намерена касова бележка";  // why the refund is off
  HWND focusAfterAction_ = nullptr;
  std::thread worker_;
  std::atomic<bool> busy_{false};
  std::mutex failureMutex_;
  std::string failure_;  // what escaped the last action
};

template <typename F>
auto TWin32MainView::OnGui(F&& work) -> std::invoke_result_t<F> {
  using R = std::invoke_result_t<F>;
  if (GetCurrentThreadId() == guiThread_) return work();
  std::exception_ptr failure;
  if constexpr (std::is_void_v<R>) {
    std::function<void()> call = [&] {
      try {
        work();
      } catch (...) {
        failure = std::current_exception();
      }
    };
    SendMessageW(window_->Handle(), kRunOnGuiMessage, 0, reinterpret_cast<LPARAM>(&call));
    if (failure) std::rethrow_exception(failure);
  } else {
    std::optional<R> result;
    std::function<void()> call = [&] {
      try {
        result.emplace(work());
      } catch (...) {
        failure = std::current_exception();
      }
    };
    SendMessageW(window_->Handle(), kRunOnGuiMessage, 0, reinterpret_cast<LPARAM>(&call));
    if (failure) std::rethrow_exception(failure);
    if (!result) throw std::runtime_error("The window did not run the call");
    return std::move(*result);
  }
}
