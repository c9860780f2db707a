/*
 * Wraps a drop-down-list combo box. Create makes the control and remembers its font, SetItems
 * fills the list, SetIndex and Text set and read the choice, and PreferredWidth sizes the box from
 * the remembered font. Create must run first, since every other method sends messages to its
 * handle.
 */
#include "app/win32/PortCombo.h"

#include <commctrl.h>

#include "app/win32/WinCommon.h"

HWND TPortCombo::Create(HWND parent, int id, HFONT font, const std::wstring& name) {
  hwnd_ = MakeControl(parent, WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, id);
  font_ = font;
  SetFont(hwnd_, font);
  SetAccessibleName(hwnd_, name);
  return hwnd_;
}

void TPortCombo::SetItems(const std::vector<std::wstring>& items) {
  SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
  for (const std::wstring& item : items)
    SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  // -1 clears the selection, so no port is preselected after a refill.
  SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void TPortCombo::SetIndex(int index) {
  const int count = static_cast<int>(SendMessageW(hwnd_, CB_GETCOUNT, 0, 0));
  // An out-of-range index becomes -1 instead of being passed through. For example, index 5 with 3
  // items clears the choice.
  SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index >= 0 && index < count ? index : -1),
               0);
}

std::wstring TPortCombo::Text() const {
  const LRESULT index = SendMessageW(hwnd_, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return {};
  const LRESULT length = SendMessageW(hwnd_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == CB_ERR) return {};
  // One extra slot holds the terminating null that CB_GETLBTEXT writes; the resize below drops it.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(hwnd_, CB_GETLBTEXT, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

int TPortCombo::PreferredWidth() const {
  // The width of "COM00000" in the font, plus the scroll-button width, plus 14 scaled pixels of
  // padding.
  return MeasureText(hwnd_, font_, L"COM00000").cx + GetSystemMetrics(SM_CXVSCROLL) +
         Scaled(hwnd_, 14);
}
