/*
 * Connects the native main window to TMainForm. Button handlers become actions that run one at a
 * time on a worker thread, while the window's thread keeps pumping messages. Each view call the
 * form makes goes through OnGui, so a call from the worker is sent to the window's thread and
 * waited for. When the worker ends it posts a done message, and ActionEnded joins it, opens the
 * window to input again, puts the focus back and shows any failure. Window placement is read at
 * first show and written at destruction, from the state captured when closing was allowed.
 */
#include "app/win32/Win32MainView.h"

#include "app/desk/MainUnit.h"
#include "app/win32/ChoiceDialog.h"
#include "app/win32/HistoryDialog.h"
#include "app/win32/InputBox.h"
#include "app/win32/MessageBoxes.h"
#include "app/win32/WinText.h"
#include "app/win32/WindowPlacement.h"
#include "app/windowlogic/GuardedAction.h"
#include "base/FileLogger.h"

TWin32MainView::TWin32MainView()
    : guiThread_(GetCurrentThreadId()), window_(std::make_unique<TWin32MainWindow>()) {
  // The wait window takes the main window's handle, so it can only be made once window_ exists.
  wait_ = std::make_unique<TWaitWindow>(window_->Handle());
  WireControls();
  DescribeRefundButton();
}

TWin32MainView::~TWin32MainView() {
  // Pumps messages until a running action ends, so the worker's pending OnGui calls are served and
  // its thread is joined before the window and this object go away.
  WaitForAction();
  SaveWindowState();
  wait_->HideWait();
}

void TWin32MainView::WireControls() {
  TWin32MainWindow& w = *window_;
  // The worker gets the form itself, not the view: it reads nothing of the view's state.
  const auto action = [this](void (TMainForm::*handler)()) {
    // form_ is read at click time, so a click before SetForm does nothing; RunAction also drops a
    // click while another action runs.
    return [this, handler] {
      if (TMainForm* form = form_) RunAction([form, handler] { (form->*handler)(); });
    };
  };
  w.OnSearch = action(&TMainForm::btnSearchClick);
  w.OnTest = action(&TMainForm::btnTestPrnClick);
  w.OnRefund = action(&TMainForm::OKbtnClick);
  w.OnHistory = action(&TMainForm::btnHistoryClick);
  w.OnRepeat = action(&TMainForm::RepeatRefundClick);
  w.OnNumberEnter = [this] {
    // 13 is VK_RETURN: Enter in the number field runs the form's key handler on the worker, like
    // the buttons.
    if (TMainForm* form = form_) RunAction([form] { form->eRecieptNoKeyDown(13); });
  };
  w.OnPortChosen = [this] {
    // Runs on this thread and is ignored while an action runs, since the worker is then using the
    // form.
    if (form_ && !busy_) form_->PortComboChange();
  };
  // The choice is planned at once on this thread: it asks no device and no register.
  w.Preview.Articles.OnChosen = [this](std::vector<TRefundItem> items) {
    if (form_ && !busy_) form_->ArticlesChosen(std::move(items));
  };
  w.OnCloseQuery = [this] { return CloseQuery(); };
  w.OnActionDone = [this] { ActionEnded(); };
  // The pointer is the std::function OnGui sends; it lives on the sender's stack, which
  // SendMessageW keeps blocked until this returns.
  w.OnRunOnGui = [](std::function<void()>* call) {
    if (call && *call) (*call)();
  };
}

void TWin32MainView::FirstShow(int showCommand) {
  TWindowState state;
  // Without AttachWindowState before this, nothing is read and a default TWindowState decides the
  // show command.
  if (!iniPath_.empty()) {
    state = ReadWindowState(iniPath_);
    ApplyWindowState(*window_, state);
  }
  // Only SW_SHOWDEFAULT defers to the stored state's command; any explicit command is used as
  // given.
  ShowWindow(window_->Handle(),
             showCommand == SW_SHOWDEFAULT ? FirstShowCommand(state) : showCommand);
  UpdateWindow(window_->Handle());
  window_->eRecieptNo.TakeFocus();
  if (!form_) return;
  try {
    form_->FormShow();
  } catch (const std::exception& e) {
    // Say it and keep the window usable, as an uncaught exception of an event would be.
    ShowError(e.what());
  }
}

bool TWin32MainView::CloseQuery() {
  // Closing is refused while an action runs, since the worker still uses the form and this window.
  if (busy_) return false;
  const bool canClose = !form_ || form_->CloseAllowed();
  // Captured while the window still stands, so SaveWindowState can write it after the window is
  // gone.
  if (canClose) stateAtClose_ = CaptureWindowState(*window_);
  return canClose;
}

void TWin32MainView::SaveWindowState() {
  if (iniPath_.empty()) return;
  // When no close was accepted, the state is taken now, provided the window still exists.
  if (!stateAtClose_ && window_->Handle()) stateAtClose_ = CaptureWindowState(*window_);
  if (stateAtClose_) WriteWindowState(iniPath_, *stateAtClose_);
}

void TWin32MainView::WaitForAction() {
  while (busy_) {
    // Wakes on input or after 20 ms; the PeekMessageW below also delivers the worker's sent OnGui
    // calls, and dispatching the posted done message runs ActionEnded, which clears busy_.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // WM_QUIT is posted again so the main loop still sees it; the outer loop keeps pumping
        // until the action ends.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  if (worker_.joinable()) worker_.join();
}

bool TWin32MainView::RunAction(std::function<void()> action) {
  // exchange sets busy_ and reports whether it was already set, so two quick clicks cannot start
  // two workers.
  if (busy_.exchange(true)) return false;
  if (worker_.joinable()) worker_.join();
  // Kept so ActionEnded can give the focus back to the control the operator left.
  focusAfterAction_ = GetFocus();
  window_->SetInputEnabled(false);
  HWND target = window_->Handle();
  // The worker captures this, so the view must outlive it; the destructor's WaitForAction provides
  // that.
  worker_ = std::thread([this, target, action = std::move(action)] {
    const std::string failure = RunGuarded(action);
    {
      std::lock_guard lock(failureMutex_);
      failure_ = failure;
    }
    // Posted rather than sent, so the worker never waits on the window's thread and can finish;
    // ActionEnded's join then only waits for the thread to exit.
    PostMessageW(target, kActionDoneMessage, 0, 0);
  });
  return true;
}

void TWin32MainView::ActionEnded() {
  if (worker_.joinable()) worker_.join();
  // busy_ is cleared only after the join, so a new RunAction never finds a worker still running.
  busy_ = false;
  std::string failure;
  {
    std::lock_guard lock(failureMutex_);
    // The swap leaves failure_ empty, so each failure is shown only once.
    failure.swap(failure_);
  }
  window_->SetInputEnabled(true);
  HWND number = window_->eRecieptNo.Handle();
  // The number field is left out here so that it always gets TakeFocus, just as when the saved
  // control is gone or disabled.
  if (focusAfterAction_ && IsWindow(focusAfterAction_) && IsWindowEnabled(focusAfterAction_) &&
      focusAfterAction_ != number)
    SetFocus(focusAfterAction_);
  else
    window_->eRecieptNo.TakeFocus();
  DescribeRefundButton();
  if (!failure.empty()) {
    // A wait window the action left showing is hidden before the error box appears.
    wait_->HideWait();
    LogError(failure);
    ShowError(failure);
  }
}

std::string TWin32MainView::RecieptNoText() {
  // Every view call goes through OnGui: run directly on the window's thread, sent and waited for
  // from the worker. Capturing locals by reference is fine because OnGui returns only after the
  // call has run.
  return OnGui([this] { return Narrow(WindowText(window_->eRecieptNo.Handle())); });
}

void TWin32MainView::SetRecieptNoText(const std::string& text) {
  OnGui([&] { SetWindowTextW(window_->eRecieptNo.Handle(), Wide(text).c_str()); });
}

void TWin32MainView::FocusRecieptNo() {
  OnGui([this] {
    // While an action runs the field is off; it takes the focus when the window opens again.
    focusAfterAction_ = window_->eRecieptNo.Handle();
    window_->GoToNumber();
  });
}

void TWin32MainView::SetMemoReciept(const std::string& text) {
  OnGui([&] { window_->SetMemoText(MultiLine(text)); });
}

void TWin32MainView::SetPreview(const TRefundPreview& preview) {
  OnGui([&] {
    window_->Preview.Show(preview);
    window_->SetRepeatAllowed(preview.RepeatAllowed);
    // Emptied when no refund is allowed, so the reason dialog then shows no amount.
    payBack_ = preview.RefundAllowed ? Wide(preview.PayBack) : std::wstring();
    const std::string& why = preview.Refusal.empty() ? preview.Notice : preview.Refusal;
    // Refusal wins over Notice, and with neither the default text is used: Refusal empty and
    // Notice "X" give "X" as the button's description.
    refusal_ = why.empty() ? L"Няма намерена касова бележка" : MultiLine(why);
    DescribeRefundButton();
  });
}

void TWin32MainView::SetRefundEnabled(bool enabled) {
  OnGui([&] {
    window_->SetRefundEnabled(enabled);
    DescribeRefundButton();
  });
}

void TWin32MainView::DescribeRefundButton() {
  // A screen-reader user hears why the button cannot be pressed: the reason the preview shows.
  SetAccessibleDescription(window_->OKbtn, window_->RefundEnabled() ? L"" : refusal_);
}

void TWin32MainView::SetPortItems(const std::vector<std::string>& items) {
  OnGui([&] {
    std::vector<std::wstring> wide;
    for (const std::string& item : items) wide.push_back(Wide(item));
    window_->PortCombo.SetItems(wide);
  });
}

void TWin32MainView::SetPortIndex(int index) {
  OnGui([&] { window_->PortCombo.SetIndex(index); });
}

std::string TWin32MainView::PortComboText() {
  return OnGui([this] { return Narrow(window_->PortCombo.Text()); });
}

void TWin32MainView::SetStatusPanel(int panel, const std::string& text) {
  // Only panels 1 to 3 are passed on; other numbers are ignored.
  if (panel < 1 || panel > 3) return;
  OnGui([&] { window_->SetStatusPanel(panel, Wide(text)); });
}

void TWin32MainView::ShowError(const std::string& text) {
  OnGui([&] { ShowMessageBox(window_->Handle(), MultiLine(text), TMsgDlgType::mtError); });
}

void TWin32MainView::ShowInfo(const std::string& text) {
  OnGui([&] { ShowMessageBox(window_->Handle(), MultiLine(text), TMsgDlgType::mtInformation); });
}

TModalResult TWin32MainView::ConfirmYesNo(const std::string& text) {
  return OnGui([&] { return AskYesNo(window_->Handle(), MultiLine(text), TMsgDlgBtn::mbYes); });
}

TModalResult TWin32MainView::ConfirmYesNoDefaultNo(const std::string& text) {
  return OnGui([&] { return AskYesNo(window_->Handle(), MultiLine(text), TMsgDlgBtn::mbNo); });
}

TModalResult TWin32MainView::ConfirmYesNoFocusNo(const std::string& text) {
  return OnGui([&] { return AskYesNo(window_->Handle(), MultiLine(text), TMsgDlgBtn::mbNo); });
}

bool TWin32MainView::InputQuery(const std::string& caption, const std::string& prompt,
                                std::string& value) {
  return OnGui([&] {
    std::wstring text = Wide(value);
    const bool ok = InputBox(window_->Handle(), Wide(caption), MultiLine(prompt), text);
    // On cancel, value is left as the caller gave it.
    if (ok) value = Narrow(text);
    return ok;
  });
}

int TWin32MainView::MessageDlgWithCaptions(const std::string& message, TMsgDlgType type,
                                           const std::vector<TMsgDlgBtn>& buttons,
                                           const std::vector<std::string>& captions,
                                           const TChoiceButtons& look) {
  return OnGui([&] {
    std::vector<std::wstring> wide;
    for (const std::string& caption : captions) wide.push_back(Wide(caption));
    // The choice a refund asks for (its reason) is made knowing what it pays back.
    TWinChoiceOptions options;
    options.Detail = payBack_;
    options.DefaultButton = look.Focus;
    options.Disabled = look.Disabled;
    // The leading :: calls the free dialog function, not this member.
    return ::MessageDlgWithCaptions(window_->Handle(), MultiLine(message), type, buttons, wide,
                                    options);
  });
}

int TWin32MainView::ShowRefundHistory(const THistoryList& list) {
  return OnGui([&] { return ShowHistoryDialog(window_->Handle(), list); });
}

void TWin32MainView::ShowWait(const std::string& text) {
  OnGui([&] { wait_->ShowWait(Wide(text)); });
}

void TWin32MainView::HideWait() {
  OnGui([this] { wait_->HideWait(); });
}

void TWin32MainView::AttachWindowState(const std::string& iniPath) {
  // Set on the window's thread, where FirstShow and SaveWindowState read it; it must be attached
  // before FirstShow for a stored state to be applied.
  OnGui([&] { iniPath_ = iniPath; });
}
