/*
 * A modal one-line text prompt built entirely in code. The constructor creates the popup, sizes
 * the label, edit field and two buttons from the prompt's measured text, then centres the box on
 * the owner. Run focuses the field and hands the window to RunModal with Keys as its key filter.
 * Each exit handled here (a button, Enter, Escape or the close box) goes through Finish, which
 * copies the field's text only when accepting and sets done_, the flag RunModal is given.
 */
#include "app/win32/InputBox.h"

#include <commctrl.h>

#include <algorithm>

#include "app/win32/ChoiceDialog.h"
#include "app/win32/WinCommon.h"
#include "app/win32/WinText.h"

namespace {

// Layout sizes in unscaled pixels; every use goes through Scaled for the window's DPI.
constexpr int kMargin = 12;
constexpr int kFieldWidth = 320;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 25;
constexpr int kGap = 8;

class TInputBox : public TWindowBase {
 public:
  TInputBox(HWND owner, const std::wstring& caption, const std::wstring& prompt,
            const std::wstring& value);
  bool Run(std::wstring& value);

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool Keys(MSG& msg);
  // The field is read before done_ is set, so the text is taken while the edit control still
  // exists; on cancel text_ stays empty and Run leaves the caller's value alone.
  void Finish(bool ok) {
    ok_ = ok;
    if (ok) text_ = WindowText(field_);
    done_ = true;
  }

  HWND owner_;
  HWND field_ = nullptr;
  HWND okButton_ = nullptr;
  HWND cancelButton_ = nullptr;
  TFont font_;
  std::wstring text_;
  bool ok_ = false;
  bool done_ = false;
};

TInputBox::TInputBox(HWND owner, const std::wstring& caption, const std::wstring& prompt,
                     const std::wstring& value)
    : owner_(owner) {
  Create(L"StornoInputBox", WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT,
         WS_POPUP | WS_CAPTION | WS_SYSMENU, caption, 400, 160, owner,
         reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  HWND dlg = hwnd_;
  const auto s = [dlg](int px) { return Scaled(dlg, px); };
  font_ = TFont(MakeUiFont(dlg));
  // The prompt is measured against a limit of twice the field width; the dialog is as wide as the
  // wider of that text and the field, plus a margin on each side.
  const SIZE promptSize = MeasureText(dlg, font_.Get(), prompt, s(kFieldWidth * 2));
  const int width = std::max(static_cast<int>(promptSize.cx), s(kFieldWidth)) + 2 * s(kMargin);
  HWND label = MakeControl(dlg, WC_STATICW, prompt, SS_LEFT | SS_NOPREFIX, 100);
  SetFont(label, font_.Get());
  MoveWindow(label, s(kMargin), s(kMargin), promptSize.cx, promptSize.cy, FALSE);
  const int fieldTop = s(kMargin) + promptSize.cy + s(kGap) / 2;
  // One line of the dialog font plus 8 scaled pixels for the edit control's border.
  const int fieldHeight = MeasureText(dlg, font_.Get(), L"0").cy + s(8);
  field_ = MakeControl(dlg, WC_EDITW, value, ES_AUTOHSCROLL | WS_TABSTOP, 101, WS_EX_CLIENTEDGE);
  SetFont(field_, font_.Get());
  MoveWindow(field_, s(kMargin), fieldTop, width - 2 * s(kMargin), fieldHeight, FALSE);
  SetAccessibleName(field_, prompt);
  const int buttonsTop = fieldTop + fieldHeight + s(kMargin);
  const int right = width - s(kMargin);
  okButton_ = MakeControl(dlg, WC_BUTTONW, StandardCaption(TMsgDlgBtn::mbOK),
                          BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK);
  cancelButton_ = MakeControl(dlg, WC_BUTTONW, StandardCaption(TMsgDlgBtn::mbCancel),
                              BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL);
  for (HWND button : {okButton_, cancelButton_}) SetFont(button, font_.Get());
  // The buttons are right-aligned: Cancel flush with the right margin, OK one button width and a
  // gap to its left.
  MoveWindow(cancelButton_, right - s(kButtonWidth), buttonsTop, s(kButtonWidth), s(kButtonHeight),
             FALSE);
  MoveWindow(okButton_, right - 2 * s(kButtonWidth) - s(kGap), buttonsTop, s(kButtonWidth),
             s(kButtonHeight), FALSE);
  // The client area ends one margin below the buttons; FrameSizeFor turns that client size into
  // the size SetWindowPos applies.
  const SIZE frame = FrameSizeFor(dlg, width, buttonsTop + s(kButtonHeight) + s(kMargin));
  SetWindowPos(dlg, nullptr, 0, 0, frame.cx, frame.cy, SWP_NOMOVE | SWP_NOZORDER);
  CentreOnWorkArea(dlg, owner);
}

bool TInputBox::Run(std::wstring& value) {
  SetFocus(field_);
  // Selecting all of the starting text lets the first keystroke replace it.
  SendMessageW(field_, EM_SETSEL, 0, -1);
  RunModal(hwnd_, owner_, done_, [this](MSG& msg) { return Keys(msg); });
  if (ok_) value = text_;
  return ok_;
}

bool TInputBox::Keys(MSG& msg) {
  // Only key presses aimed at the dialog or one of its controls are handled; anything else is left
  // to RunModal.
  if (msg.message != WM_KEYDOWN || (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd))) return false;
  if (msg.wParam == VK_ESCAPE) {
    Finish(false);
    return true;
  }
  if (msg.wParam == VK_RETURN) {
    // Enter accepts from any control except the Cancel button, so Enter in the field acts as OK.
    Finish(GetFocus() != cancelButton_);
    return true;
  }
  return false;
}

LRESULT TInputBox::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // Only clicks of the two buttons end the dialog; other commands, such as the edit's
      // notifications, are ignored.
      if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        Finish(LOWORD(wParam) == IDOK);
      return 0;
    case WM_CLOSE:
      Finish(false);
      return 0;
    case WM_CTLCOLORSTATIC:
      // The prompt label is drawn on the dialog's button-face background instead of its own.
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default:
      return TWindowBase::OnMessage(message, wParam, lParam);
  }
}

}  // namespace

bool InputBox(HWND owner, const std::wstring& caption, const std::wstring& prompt,
              std::wstring& value) {
  TInputBox box(owner, caption, prompt, value);
  return box.Run(value);
}
