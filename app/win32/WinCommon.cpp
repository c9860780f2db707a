/*
 * Shared helpers for the program's native windows. TWindowBase binds each window to its C++
 * object: Create passes the object as the creation parameter, Procedure stores it in the window's
 * user data at WM_NCCREATE and sends later messages to the virtual OnMessage, and the binding is
 * undone at WM_NCDESTROY. The free functions scale pixels and fonts to a window's DPI, set
 * accessible properties through a per-thread IAccPropServices, place and measure windows and text,
 * size list columns, and run a dialog's modal message loop.
 */
#include "app/win32/WinCommon.h"

#include <commctrl.h>
#include <initguid.h>
#include <oleacc.h>

#include <algorithm>
#include <cmath>

TWindowBase::~TWindowBase() {
  // User data is cleared before DestroyWindow, so the destroy messages get DefWindowProcW instead
  // of an object whose derived part is already gone.
  if (hwnd_ && IsWindow(hwnd_)) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

HWND TWindowBase::Create(const wchar_t* className, DWORD exStyle, DWORD style,
                         const std::wstring& title, int width, int height, HWND owner,
                         HBRUSH background) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // The class is registered only on the first Create with this name; later calls reuse it, so
  // their background is ignored.
  if (!GetClassInfoExW(instance, className, &wc)) {
    wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &TWindowBase::Procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    // The application's icon (resource 1), where the executable carries one.
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    RegisterClassExW(&wc);
  }
  // this travels as lpCreateParams and is picked up by Procedure at WM_NCCREATE.
  return CreateWindowExW(exStyle, className, title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                         width, height, owner, nullptr, instance, this);
}

LRESULT TWindowBase::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK TWindowBase::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE is where the creation parameters bind the object; any message arriving before it
  // finds no object and gets the default handling.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* self = static_cast<TWindowBase*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TWindowBase*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  const LRESULT result = self->OnMessage(message, wParam, lParam);
  // After WM_NCDESTROY the handle is dead; clearing both sides stops later lookups and leaves the
  // object with a null Handle().
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
  }
  return result;
}

int DpiOf(HWND hwnd) {
  // GetDpiForWindow gives 0 for an invalid window; the fallbacks are the screen's DPI, then 96.
  const UINT dpi = hwnd ? GetDpiForWindow(hwnd) : 0;
  if (dpi) return static_cast<int>(dpi);
  HDC screen = GetDC(nullptr);
  const int found = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return found > 0 ? found : 96;
}

int Scaled(HWND hwnd, int pixels) {
  // MulDiv rounds to the nearest value: 10 px at 144 dpi gives 15, and at 120 dpi 12.5 rounds to
  // 13.
  return MulDiv(pixels, DpiOf(hwnd), 96);
}

HFONT MakeUiFont(HWND hwnd, double factor, bool bold) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  LOGFONTW font{};
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    font = metrics.lfMessageFont;
  } else {
    lstrcpynW(font.lfFaceName, L"Tahoma", LF_FACESIZE);
    font.lfHeight = -12;
  }
  // The system's figure is at the primary monitor's scale; this window may stand on another.
  HDC screen = GetDC(nullptr);
  const int systemDpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  // A zero height is replaced by -12 so the scaling below has a size to work on.
  const int height = font.lfHeight ? font.lfHeight : -12;
  // For example, -12 on a 96-dpi system for a window at 144 dpi with factor 1.5: MulDiv(-12, 144,
  // 96) = -18, times 1.5 is -27. The sign stays negative, so it remains a character height.
  font.lfHeight = static_cast<LONG>(
      std::lround(MulDiv(height, DpiOf(hwnd), systemDpi > 0 ? systemDpi : 96) * factor));
  font.lfWidth = 0;
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  return CreateFontIndirectW(&font);
}

HFONT MakeNamedFont(HWND hwnd, const wchar_t* face, int pixels, bool bold, bool fixedPitch) {
  LOGFONTW font{};
  // Negative, so this is the characters' height rather than the cell's: 14 px at 120 dpi gives
  // -18.
  font.lfHeight = -Scaled(hwnd, pixels);
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  font.lfPitchAndFamily = fixedPitch ? FIXED_PITCH | FF_MODERN : DEFAULT_PITCH | FF_SWISS;
  lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
  return CreateFontIndirectW(&font);
}

void SetFont(HWND control, HFONT font) {
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

HWND MakeControl(HWND parent, const wchar_t* className, const std::wstring& text, DWORD style,
                 int id, DWORD exStyle) {
  // Made at 10 by 10 in the corner, so the caller's layout must move and size it. The id rides in
  // the menu parameter, as child windows require.
  return CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 10,
                         10, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}

namespace {

// The system's store of accessible properties, made once per thread that names controls (the
// window's thread).
IAccPropServices* PropertyServices() {
  // Made on first use on each thread and cached there, failure included: a thread where creation
  // failed keeps getting null and sets no properties.
  thread_local IAccPropServices* services = [] {
    IAccPropServices* made = nullptr;
    // COM is initialised on this thread before CoCreateInstance needs it.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&made))))
      made = nullptr;
    return made;
  }();
  return services;
}

void SetProperty(HWND control, const MSAAPROPID& property, const std::wstring& text) {
  if (!control) return;
  if (IAccPropServices* services = PropertyServices())
    services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, property,
                             text.c_str());
}

}  // namespace

void SetAccessibleName(HWND control, const std::wstring& name) {
  SetProperty(control, PROPID_ACC_NAME, name);
}

void SetAccessibleDescription(HWND control, const std::wstring& description) {
  SetProperty(control, PROPID_ACC_DESCRIPTION, description);
}

RECT WorkAreaOf(HWND hwnd) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // The nearest monitor is used, so a window lying off every monitor still gets a work area.
  HMONITOR monitor = hwnd ? MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST)
                          : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  if (GetMonitorInfoW(monitor, &info)) return info.rcWork;
  RECT area{};
  // If the monitor cannot be queried, the system work area is used, which is the primary
  // monitor's.
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

void CentreOnWorkArea(HWND window, HWND nearTo) {
  const RECT area = WorkAreaOf(nearTo ? nearTo : window);
  RECT frame{};
  GetWindowRect(window, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // For example, a 600-wide window in a work area from 0 to 1920 gets left 660.
  const int left = area.left + ((area.right - area.left) - width) / 2;
  const int top = area.top + ((area.bottom - area.top) - height) / 2;
  // Clamped to the area's top-left corner, so a window larger than the area keeps its top and left
  // edges on screen: 2000 wide in 1920 gives -40, which becomes 0.
  SetWindowPos(window, nullptr, left > area.left ? left : area.left,
               top > area.top ? top : area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE MeasureText(HWND hwnd, HFONT font, const std::wstring& text, int wrapWidth) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, font);
  // With no wrap width the rectangle starts 0 wide and DT_CALCRECT widens it to the single line;
  // with one, the width is kept and the height grows line by line.
  RECT r{0, 0, wrapWidth > 0 ? wrapWidth : 0, 0};
  UINT format = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;
  if (wrapWidth > 0) format |= DT_WORDBREAK;
  // An empty text is measured as one space, so it still gets a line's height.
  const std::wstring measured = text.empty() ? L" " : text;
  DrawTextW(dc, measured.c_str(), static_cast<int>(measured.size()), &r, format);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

SIZE FrameSizeFor(HWND hwnd, int width, int height) {
  RECT r{0, 0, width, height};
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
  // Uses the window's current styles, menu and DPI, so it is right only once those are set.
  AdjustWindowRectExForDpi(&r, style, GetMenu(hwnd) != nullptr, exStyle,
                           static_cast<UINT>(DpiOf(hwnd)));
  return SIZE{r.right - r.left, r.bottom - r.top};
}

void RunModal(HWND dialog, HWND owner, const bool& done, const std::function<bool(MSG&)>& keys) {
  // The owner may be off already (an action running): it is given back as it was.
  const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  ShowWindow(dialog, SW_SHOW);
  SetForegroundWindow(dialog);
  MSG msg;
  // done is checked after each dispatched message, so the dialog's handlers end the loop by
  // setting it.
  while (!done) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW returns 0 on WM_QUIT, which is posted again so the caller's loop ends too; -1
    // means an error and also ends the loop.
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) break;
    if (keys && keys(msg)) continue;
    if (IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The owner first, so that the activation goes back to it and not to another program.
  if (ownerWasEnabled) EnableWindow(owner, TRUE);
  if (IsWindow(dialog)) DestroyWindow(dialog);
}

bool KeyDown(int virtualKey) {
  // The high bit of GetKeyState gives the key's state as of the message being handled, not the
  // hardware's state at this instant.
  return (GetKeyState(virtualKey) & 0x8000) != 0;
}

bool Shown(HWND control) {
  // Only the control's own style is read, so a control counts as Shown even while its parent is
  // hidden.
  return (GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

void FitListColumns(HWND list) {
  HWND header = ListView_GetHeader(list);
  const int columns = header ? Header_GetItemCount(header) : 0;
  const int rows = ListView_GetItemCount(list);
  const int padding = Scaled(list, 16);
  for (int c = 0; c < columns; ++c) {
    // A column hidden at nothing stays hidden.
    if (ListView_GetColumnWidth(list, c) == 0) continue;
    // Texts longer than 511 characters are measured only up to that length.
    wchar_t text[512] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = text;
    column.cchTextMax = 512;
    ListView_GetColumn(list, c, &column);
    // The width starts at the heading's width plus 16 scaled pixels of padding; each cell can only
    // widen it.
    int width = ListView_GetStringWidth(list, text) + padding;
    // The first column holds the check boxes too.
    if (c == 0 && (ListView_GetExtendedListViewStyle(list) & LVS_EX_CHECKBOXES))
      width += GetSystemMetrics(SM_CXSMICON) + Scaled(list, 4);
    for (int r = 0; r < rows; ++r) {
      text[0] = L'\0';
      ListView_GetItemText(list, r, c, text, 512);
      width = std::max(width, static_cast<int>(ListView_GetStringWidth(list, text)) + padding);
    }
    ListView_SetColumnWidth(list, c, width);
  }
}

bool IsButton(HWND hwnd) {
  wchar_t name[32] = {};
  GetClassNameW(hwnd, name, 32);
  // The name is compared without regard to case. Check boxes, radio buttons and group boxes share
  // the Button class, so the style type narrows the test to push buttons.
  if (lstrcmpiW(name, WC_BUTTONW) != 0) return false;
  const LONG_PTR type = GetWindowLongPtrW(hwnd, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}
