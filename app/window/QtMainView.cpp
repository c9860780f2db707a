/*
 * Connects the Qt window to TMainForm and implements the view the form calls. Button and menu
 * handlers go through RunAction, which records the focused widget, disables input and starts the
 * form's handler on the runner. ActionEnded then re-enables input, restores the focus and reports
 * any failure. Each view method does its work inside RunOnGuiThread, so calls made from the worker
 * act on the window on the main thread. Window geometry is applied on first show, captured when
 * closing is allowed, and written by the destructor after any running action has ended.
 */
#include "app/window/QtMainView.h"

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <chrono>
#include <thread>

#include "app/desk/MainUnit.h"
#include "app/window/ArticleTable.h"
#include "app/window/ChoiceDialog.h"
#include "app/window/GuiThread.h"
#include "app/window/HistoryDialog.h"
#include "app/window/MainWindow.h"
#include "app/window/PreviewPane.h"
#include "app/window/QtText.h"
#include "app/window/RecieptNoEdit.h"
#include "app/window/Translations.h"
#include "app/window/WindowStateQt.h"
#include "base/FileLogger.h"

// wait_ can be built from window_.get() because window_ is declared first and so is constructed
// first.
TQtMainView::TQtMainView() : window_(std::make_unique<TStornoWindow>()), wait_(window_.get()) {
  WireControls();
  DescribeRefundButton();
}

TQtMainView::~TQtMainView() {
  // The action is drained first, since the worker may still be calling into this view and its
  // window.
  WaitForAction();
  SaveWindowState();
  wait_.HideWait();
}

void TQtMainView::WaitForAction() {
  while (runner_.Busy()) {
    // Events are served in slices of up to 20 ms so the worker's waiting calls can complete; the 1
    // ms sleep keeps the loop from spinning on an empty queue.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void TQtMainView::WireControls() {
  TStornoWindow& w = *window_;
  // The worker gets the form itself, not the view: it reads nothing of the view's state.
  const auto action = [this](void (TMainForm::*handler)()) {
    return [this, handler] {
      if (TMainForm* form = form_) RunAction([form, handler] { (form->*handler)(); });
    };
  };
  QObject::connect(w.btnSearch, &QPushButton::clicked, action(&TMainForm::btnSearchClick));
  QObject::connect(w.btnTestPrn, &QPushButton::clicked, action(&TMainForm::btnTestPrnClick));
  QObject::connect(w.OKbtn, &QPushButton::clicked, action(&TMainForm::OKbtnClick));
  QObject::connect(w.eRecieptNo, &QLineEdit::returnPressed, [this] {
    // Enter reaches the form as key code 13, the carriage-return code.
    if (TMainForm* form = form_) RunAction([form] { form->eRecieptNoKeyDown(13); });
  });
  QObject::connect(w.Cancelbtn, &QPushButton::clicked, [this] { window_->close(); });
  QObject::connect(w.CloseItem, &QAction::triggered, [this] { window_->close(); });
  QObject::connect(w.HistoryItem, &QAction::triggered, action(&TMainForm::btnHistoryClick));
  QObject::connect(w.RepeatItem, &QAction::triggered, action(&TMainForm::RepeatRefundClick));
  // Only the operator's choice counts as a change; filling the list does not.
  QObject::connect(w.PortCombo, &QComboBox::activated, [this](int) {
    // Ignored while an action runs, since the form is then in use on the worker.
    if (form_ && !runner_.Busy()) form_->PortComboChange();
  });
  // The choice is planned at once on this thread: it asks no device and no register.
  w.Preview->Articles->OnChosen = [this](std::vector<TRefundItem> items) {
    if (form_ && !runner_.Busy()) form_->ArticlesChosen(std::move(items));
  };
  w.OnFirstShow = [this] { FirstShow(); };
  w.OnCloseQuery = [this] { return CloseQuery(); };
}

void TQtMainView::FirstShow() {
  // Saved geometry is applied only when AttachWindowState gave a path, and before the form's own
  // show handler.
  if (!iniPath_.empty()) ApplyWindowState(*window_, ReadWindowState(iniPath_));
  if (!form_) return;
  try {
    form_->FormShow();
  } catch (const std::exception& e) {
    // Like the toolkit's own handler of an uncaught exception: say it, keep the window usable.
    ShowError(e.what());
  }
}

bool TQtMainView::CloseQuery() {
  // While an action runs, the window refuses to close.
  if (runner_.Busy()) return false;
  const bool canClose = !form_ || form_->CloseAllowed();
  // The state is captured while the window is still up and is written later by the destructor.
  if (canClose) stateAtClose_ = CaptureWindowState(*window_);
  return canClose;
}

void TQtMainView::SaveWindowState() {
  if (iniPath_.empty()) return;
  // Falls back to the current state when no accepted close query captured one.
  WriteWindowState(iniPath_, stateAtClose_ ? *stateAtClose_ : CaptureWindowState(*window_));
}

bool TQtMainView::RunAction(std::function<void()> action) {
  if (runner_.Busy()) return false;
  // The QPointer clears itself if the widget is destroyed meanwhile, so ActionEnded can test it.
  focusAfterAction_ = QApplication::focusWidget();
  window_->SetInputEnabled(false);
  // ActionEnded receives an empty string on success and the failure text otherwise.
  return runner_.Start(std::move(action),
                       [this](const std::string& failure) { ActionEnded(failure); });
}

void TQtMainView::ActionEnded(const std::string& failure) {
  window_->SetInputEnabled(true);
  // The saved widget gets the focus back only if it still exists and is enabled. Otherwise, and
  // always for the receipt field, TakeFocus is used so that the field's text is selected.
  if (focusAfterAction_ && focusAfterAction_->isEnabled() &&
      focusAfterAction_ != window_->eRecieptNo) {
    focusAfterAction_->setFocus();
  } else {
    window_->eRecieptNo->TakeFocus();
  }
  if (!failure.empty()) {
    // The wait window is hidden first so it does not stay up behind the error box.
    wait_.HideWait();
    LogError(failure);
    ShowError(failure);
  }
}

std::string TQtMainView::RecieptNoText() {
  return RunOnGuiThread(window_.get(), [this] { return ToCp(window_->eRecieptNo->text()); });
}

void TQtMainView::SetRecieptNoText(const std::string& text) {
  // Capturing by reference works because the call waits for the lambda to finish before returning.
  RunOnGuiThread(window_.get(), [&] { window_->eRecieptNo->setText(FromCp(text)); });
}

void TQtMainView::FocusRecieptNo() {
  RunOnGuiThread(window_.get(), [this] {
    // While an action runs the field is disabled; it takes the focus when the window opens again.
    focusAfterAction_ = window_->eRecieptNo;
    if (window_->InputEnabled()) window_->eRecieptNo->TakeFocus();
  });
}

void TQtMainView::SetPreview(const TRefundPreview& preview) {
  RunOnGuiThread(window_.get(), [&] {
    window_->Preview->Show(preview);
    window_->SetRepeatAllowed(preview.RepeatAllowed);
    // payBack_ is cleared when refund is not allowed, so the reason dialog then shows no amount.
    payBack_ = preview.RefundAllowed ? FromCp(preview.PayBack) : QString();
    // A refusal wins over a notice; with neither, the no-receipt text is used.
    const std::string& why = preview.Refusal.empty() ? preview.Notice : preview.Refusal;
    refusal_ = why.empty() ? QStringLiteral("Няма намерена касова бележка") : MessageText(why);
    DescribeRefundButton();
  });
}

void TQtMainView::SetMemoReciept(const std::string& text) {
  RunOnGuiThread(window_.get(), [&] { window_->MemoReciept->setPlainText(MessageText(text)); });
}

void TQtMainView::SetRefundEnabled(bool enabled) {
  RunOnGuiThread(window_.get(), [&] {
    window_->OKbtn->setEnabled(enabled);
    DescribeRefundButton();
  });
}

void TQtMainView::DescribeRefundButton() {
  // A screen-reader user hears why the button cannot be pressed: the reason the preview shows.
  QPushButton* button = window_->OKbtn;
  // Its own state, not the window's: while an action runs the whole window is off for a moment.
  const bool off = button->testAttribute(Qt::WA_ForceDisabled);
  button->setAccessibleDescription(off ? refusal_ : QString());
}

void TQtMainView::SetPortItems(const std::vector<std::string>& items) {
  RunOnGuiThread(window_.get(), [&] {
    QStringList list;
    for (const std::string& item : items) list << FromCp(item);
    window_->PortCombo->clear();
    window_->PortCombo->addItems(list);
    // Index -1 leaves no port chosen after the refill.
    window_->PortCombo->setCurrentIndex(-1);
  });
}

void TQtMainView::SetPortIndex(int index) {
  RunOnGuiThread(window_.get(), [&] {
    QComboBox* combo = window_->PortCombo;
    // An index out of range, for example 5 in a list of 3, clears the choice instead of keeping
    // the old one.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
  });
}

std::string TQtMainView::PortComboText() {
  return RunOnGuiThread(window_.get(), [this] { return ToCp(window_->PortCombo->currentText()); });
}

void TQtMainView::SetStatusPanel(int panel, const std::string& text) {
  // Callers number panels 1 to 3, StatusPanels holds them as 0 to 2, and any other number is
  // ignored.
  if (panel < 1 || panel > 3) return;
  RunOnGuiThread(window_.get(), [&] { window_->StatusPanels[panel - 1]->setText(FromCp(text)); });
}

void TQtMainView::ShowError(const std::string& text) {
  RunOnGuiThread(window_.get(), [&] {
    ::MessageDlgWithCaptions(window_.get(), MessageText(text), TMsgDlgType::mtError,
                             {TMsgDlgBtn::mbOK}, {});
  });
}

void TQtMainView::ShowInfo(const std::string& text) {
  RunOnGuiThread(window_.get(), [&] {
    ::MessageDlgWithCaptions(window_.get(), MessageText(text), TMsgDlgType::mtInformation,
                             {TMsgDlgBtn::mbOK}, {});
  });
}

TModalResult TQtMainView::AskYesNo(const std::string& text, TMsgDlgBtn defaultButton) {
  return RunOnGuiThread(window_.get(), [&] {
    TChoiceOptions options;
    options.DefaultButton = defaultButton;
    const int result =
        ::MessageDlgWithCaptions(window_.get(), MessageText(text), TMsgDlgType::mtConfirmation,
                                 {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, {}, options);
    // Any result other than Yes or No, such as closing the box, counts as Cancel.
    return result == mrYes ? mrYes : result == mrNo ? mrNo : mrCancel;
  });
}

TModalResult TQtMainView::ConfirmYesNo(const std::string& text) {
  return AskYesNo(text, TMsgDlgBtn::mbYes);
}

TModalResult TQtMainView::ConfirmYesNoDefaultNo(const std::string& text) {
  return AskYesNo(text, TMsgDlgBtn::mbNo);
}

TModalResult TQtMainView::ConfirmYesNoFocusNo(const std::string& text) {
  return AskYesNo(text, TMsgDlgBtn::mbNo);
}

bool TQtMainView::InputQuery(const std::string& caption, const std::string& prompt,
                             std::string& value) {
  return RunOnGuiThread(window_.get(), [&] {
    QInputDialog dialog(window_.get());
    dialog.setWindowTitle(FromCp(caption));
    dialog.setLabelText(MessageText(prompt));
    dialog.setTextValue(FromCp(value));
    dialog.setOkButtonText(StandardButtonCaption(TMsgDlgBtn::mbOK));
    dialog.setCancelButtonText(StandardButtonCaption(TMsgDlgBtn::mbCancel));
    const bool ok = dialog.exec() == QDialog::Accepted;
    // value changes only on OK; Cancel leaves the caller's text as it was.
    if (ok) value = ToCp(dialog.textValue());
    return ok;
  });
}

int TQtMainView::MessageDlgWithCaptions(const std::string& message, TMsgDlgType type,
                                        const std::vector<TMsgDlgBtn>& buttons,
                                        const std::vector<std::string>& captions,
                                        const TChoiceButtons& look) {
  return RunOnGuiThread(window_.get(), [&] {
    QStringList list;
    for (const std::string& caption : captions) list << FromCp(caption);
    // The choice a refund asks for (its reason) is made knowing what it pays back.
    TChoiceOptions options;
    options.Detail = payBack_;
    options.DefaultButton = look.Focus;
    options.Disabled = look.Disabled;
    return ::MessageDlgWithCaptions(window_.get(), MessageText(message), type, buttons, list,
                                    options);
  });
}

int TQtMainView::ShowRefundHistory(const THistoryList& list) {
  return RunOnGuiThread(window_.get(), [&] { return ShowHistoryDialog(window_.get(), list); });
}

void TQtMainView::ShowWait(const std::string& text) {
  RunOnGuiThread(window_.get(), [&] { wait_.ShowWait(FromCp(text)); });
}

void TQtMainView::HideWait() {
  RunOnGuiThread(window_.get(), [this] { wait_.HideWait(); });
}

void TQtMainView::AttachWindowState(const std::string& iniPath) {
  // The path is set on the main thread, where FirstShow and SaveWindowState read it.
  RunOnGuiThread(window_.get(), [&] { iniPath_ = iniPath; });
}
