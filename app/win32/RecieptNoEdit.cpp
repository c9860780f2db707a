/*
 * Subclasses an edit control so it takes only digits. Procedure filters typed characters and
 * pastes, calls OnRefused when it refuses one, and selects the whole text whenever the field gains
 * focus by keyboard or click. Create passes `this` as the subclass data, so the object must
 * outlive the control.
 */
#include "app/win32/RecieptNoEdit.h"

#include <commctrl.h>

#include <string>

#include "app/win32/WinCommon.h"

namespace {

constexpr int kDigits = 10;  // the largest receipt number has ten digits

bool IsDigit(wchar_t c) {
  return c >= L'0' && c <= L'9';
}

}  // namespace

HWND TRecieptNoEdit::Create(HWND parent, int id, HFONT font) {
  hwnd_ = MakeControl(parent, WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP, id, WS_EX_CLIENTEDGE);
  font_ = font;
  SetFont(hwnd_, font);
  SetWindowSubclass(hwnd_, &TRecieptNoEdit::Procedure, 1, reinterpret_cast<DWORD_PTR>(this));
  return hwnd_;
}

int TRecieptNoEdit::PreferredWidth() const {
  // Eleven zeros wide plus 12 scaled pixels, which leaves one digit spare beyond kDigits.
  const SIZE digits = MeasureText(hwnd_, font_, std::wstring(kDigits + 1, L'0'));
  return digits.cx + Scaled(hwnd_, 12);
}

void TRecieptNoEdit::TakeFocus() {
  SetFocus(hwnd_);
  SendMessageW(hwnd_, EM_SETSEL, 0, -1);
}

bool TRecieptNoEdit::PasteIsDigits() const {
  // If the clipboard cannot be opened, the paste is refused.
  if (!OpenClipboard(hwnd_)) return false;
  bool digits = true;
  // No text on the clipboard, or a failed lock, leaves digits true and lets the paste through; an
  // empty text passes as well.
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
      // A single non-digit anywhere refuses the whole text.
      for (const wchar_t* c = text; *c; ++c) digits = digits && IsDigit(*c);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return digits;
}

LRESULT CALLBACK TRecieptNoEdit::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR, DWORD_PTR self) {
  auto* edit = reinterpret_cast<TRecieptNoEdit*>(self);
  switch (message) {
    case WM_CHAR: {
      const auto c = static_cast<wchar_t>(wParam);
      // Control characters (Backspace, Ctrl+A, C, V, X, Z) keep their meaning.
      if (c >= L' ' && !IsDigit(c)) {
        MessageBeep(MB_OK);
        if (edit->OnRefused) edit->OnRefused();
        return 0;
      }
      break;
    }
    case WM_PASTE:
      if (!edit->PasteIsDigits()) {
        MessageBeep(MB_OK);
        if (edit->OnRefused) edit->OnRefused();
        return 0;
      }
      break;
    case WM_SETFOCUS: {
      // The default handler runs before the select-all, and the flag records whether the left
      // button is down during this focus change.
      const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
      SendMessageW(hwnd, EM_SETSEL, 0, -1);
      // A click that gave the focus places the caret after this: select once it has.
      edit->selectOnClick_ = KeyDown(VK_LBUTTON);
      return result;
    }
    case WM_LBUTTONUP: {
      const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
      // Re-selects once after a focusing click. The flag is then cleared, so later clicks place
      // the caret normally.
      if (edit->selectOnClick_) SendMessageW(hwnd, EM_SETSEL, 0, -1);
      edit->selectOnClick_ = false;
      return result;
    }
    case WM_NCDESTROY:
      // The subclass is removed as the window dies, so Procedure is not called after this.
      RemoveWindowSubclass(hwnd, &TRecieptNoEdit::Procedure, 1);
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}
