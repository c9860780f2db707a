/*
 * Builds and runs the workstation's main window. Build creates the menu, the top row of controls,
 * the fixed-pitch receipt memo beside the preview pane, the two action buttons and a four-part
 * status bar; Layout then places them at the current DPI. The inputEnabled_, refundEnabled_ and
 * repeatAllowed_ flags are combined whenever one of them changes, so the setters can be called in
 * any order. PreTranslate sees keys first; WM_COMMAND goes through Command to the On… callbacks,
 * which fire only when set. memoWidth_ holds the splitter position.
 */
#include "app/win32/MainWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>

#include "app/win32/KeyboardShortcuts.h"
#include "app/win32/WinText.h"

namespace {

// Control and menu ids run on from 1001; the preview pane gets its own range starting at
// idPreviewFirst.
enum TControlId {
  idNumber = 1001,
  idSearch,
  idPort,
  idTest,
  idMemo,
  idRefund,
  idClose,
  idStatus,
  idHistoryItem,
  idRepeatItem,
  idCloseItem,
  idHeading,
  idPrompt,
  idPortLabel,
  idPreviewFirst = 1100,
};

// Sizes in unscaled pixels, passed through Scaled at each use.
constexpr int kMargin = 8;
constexpr int kGap = 6;
constexpr int kSplitter = 6;
constexpr int kButtonWidth = 110;
constexpr int kSmallButtonWidth = 70;
// Widths of status-bar parts 1 to 3; the fourth part, the note, takes the rest of the bar.
constexpr int kStatusWidths[3] = {180, 170, 140};
constexpr int kReceiptColumns = 36;  // the journal's receipt lines
constexpr int kMinMemo = 120;
constexpr int kMinPreview = 200;

// Shared by the menu bar and Mnemonic, so the letter matched for the menu is the one in its
// caption.
const wchar_t kFileMenu[] = L"&Файл";

}  // namespace

TWin32MainWindow::TWin32MainWindow() {
  Create(L"StornoMainForm", WS_EX_CONTROLPARENT, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
         L"Сторниране", 860, 560, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  Build();
}

void TWin32MainWindow::MakeFonts() {
  // Font handles are remade on each DPI change, so the controls must be given them again
  // afterwards.
  font_ = TFont(MakeUiFont(hwnd_));
  bold_ = TFont(MakeUiFont(hwnd_, 1.0, true));
  // The receipt's columns line up only in a fixed-pitch font.
  memoFont_ = TFont(MakeNamedFont(hwnd_, L"Courier New", 13, true, true));
}

void TWin32MainWindow::Build() {
  dpi_ = DpiOf(hwnd_);
  MakeFonts();
  // The Repeat item starts grayed until SetRepeatAllowed enables it.
  menu_ = CreateMenu();
  fileMenu_ = CreatePopupMenu();
  AppendMenuW(fileMenu_, MF_STRING, idHistoryItem, L"&История на сторнирането\tF9");
  AppendMenuW(fileMenu_, MF_STRING | MF_GRAYED, idRepeatItem,
              L"&Повторно сторниране...\tCtrl+Shift+R");
  AppendMenuW(fileMenu_, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(fileMenu_, MF_STRING, idCloseItem, L"Затвори");
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(fileMenu_), kFileMenu);
  SetMenu(hwnd_, menu_);

  heading_ = MakeControl(hwnd_, WC_STATICW, L"Свободно сторниране на касови бележки",
                         SS_LEFT | SS_NOPREFIX, idHeading);
  SetFont(heading_, bold_.Get());
  // Each field's label comes just before it: a screen reader names the field by it.
  prompt_ = MakeControl(hwnd_, WC_STATICW, L"Въведете номер на касова бележка:",
                        SS_LEFT | SS_NOPREFIX, idPrompt);
  SetFont(prompt_, font_.Get());
  eRecieptNo.Create(hwnd_, idNumber, bold_.Get());
  SetAccessibleName(eRecieptNo.Handle(), L"Въведете номер на касова бележка:");
  eRecieptNo.OnRefused = [this] { SetNote(L"Номерът съдържа само цифри"); };
  btnSearch = MakeControl(hwnd_, WC_BUTTONW, L"Търси", BS_PUSHBUTTON | WS_TABSTOP, idSearch);
  SetFont(btnSearch, font_.Get());
  portLabel_ =
      MakeControl(hwnd_, WC_STATICW, L"Фиск.устройство:", SS_LEFT | SS_NOPREFIX, idPortLabel);
  SetFont(portLabel_, font_.Get());
  PortCombo.Create(hwnd_, idPort, bold_.Get(), L"Фиск.устройство");
  btnTestPrn = MakeControl(hwnd_, WC_BUTTONW, L"Тест", BS_PUSHBUTTON | WS_TABSTOP, idTest);
  SetFont(btnTestPrn, font_.Get());

  MemoReciept = MakeControl(hwnd_, WC_EDITW, L"",
                            ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL |
                                WS_VSCROLL | WS_HSCROLL | WS_TABSTOP,
                            idMemo, WS_EX_CLIENTEDGE);
  SetFont(MemoReciept, memoFont_.Get());
  SetAccessibleName(MemoReciept, L"Съдържание на касова бележка");
  Preview.Create(hwnd_, idPreviewFirst);
  Preview.Articles.OnChosen = nullptr;

  OKbtn = MakeControl(hwnd_, WC_BUTTONW, L"&Сторниране", BS_PUSHBUTTON | WS_TABSTOP, idRefund);
  SetFont(OKbtn, font_.Get());
  SetAccessibleName(OKbtn, L"Сторниране");
  EnableWindow(OKbtn, FALSE);
  Cancelbtn = MakeControl(hwnd_, WC_BUTTONW, L"&Затвори", BS_PUSHBUTTON | WS_TABSTOP, idClose);
  SetFont(Cancelbtn, font_.Get());
  SetAccessibleName(Cancelbtn, L"Затвори");

  // The status bar is created last, so Layout can treat its handle as the sign that every control
  // exists.
  StatusBar = MakeControl(hwnd_, STATUSCLASSNAMEW, L"", SBARS_SIZEGRIP, idStatus);
  SetFont(StatusBar, font_.Get());

  // Starting receipt width: 36 wide 'W' characters in the memo font, plus room for the vertical
  // scroll bar and 12 scaled pixels of slack.
  memoWidth_ = MeasureText(hwnd_, memoFont_.Get(), std::wstring(kReceiptColumns, L'W')).cx +
               GetSystemMetrics(SM_CXVSCROLL) + Scaled(hwnd_, 12);
  // The window as large as it was planned, never beyond the work area.
  const RECT area = WorkAreaOf(hwnd_);
  const int width = std::min(Scaled(hwnd_, 860), static_cast<int>(area.right - area.left));
  const int height = std::min(Scaled(hwnd_, 560), static_cast<int>(area.bottom - area.top));
  SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
  CentreOnWorkArea(hwnd_);
  Layout();
  // The number field is the first control WM_ACTIVATE gives the focus to.
  lastFocus_ = eRecieptNo.Handle();
}

void TWin32MainWindow::SetStatusPanel(int panel, const std::wstring& text) {
  // Panels 1 to 3 map to status parts 0 to 2; other numbers are ignored, so a caller cannot
  // overwrite the note part.
  if (panel < 1 || panel > 3) return;
  SendMessageW(StatusBar, SB_SETTEXTW, static_cast<WPARAM>(panel - 1),
               reinterpret_cast<LPARAM>(text.c_str()));
}

void TWin32MainWindow::SetNote(const std::wstring& text) {
  // Part 3 is the last part, which Layout stretches to the end of the bar with the right edge -1.
  SendMessageW(StatusBar, SB_SETTEXTW, 3, reinterpret_cast<LPARAM>(text.c_str()));
}

void TWin32MainWindow::SetMemoText(const std::wstring& text) {
  SetWindowTextW(MemoReciept, text.c_str());
}

std::vector<HWND> TWin32MainWindow::InputControls() const {
  std::vector<HWND> controls = {eRecieptNo.Handle(), btnSearch, PortCombo.Handle(), btnTestPrn,
                                MemoReciept,         OKbtn,     Cancelbtn};
  for (HWND control : Preview.Controls()) controls.push_back(control);
  return controls;
}

void TWin32MainWindow::SetInputEnabled(bool enabled) {
  inputEnabled_ = enabled;
  // The focused control is remembered before the controls are disabled, so WM_ACTIVATE can give
  // the focus back to it later.
  if (!enabled) {
    HWND focus = GetFocus();
    if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
  }
  for (HWND control : InputControls())
    EnableWindow(control, enabled && (control != OKbtn || refundEnabled_));
  // Position 0 of the menu bar is the Файл menu, grayed as a whole while input is off.
  EnableMenuItem(menu_, 0, MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(fileMenu_, idRepeatItem,
                 MF_BYCOMMAND | (enabled && repeatAllowed_ ? MF_ENABLED : MF_GRAYED));
  // A change to the menu bar itself shows only after it is redrawn.
  DrawMenuBar(hwnd_);
}

void TWin32MainWindow::SetRefundEnabled(bool enabled) {
  refundEnabled_ = enabled;
  // Combined with inputEnabled_, so enabling the refund while an action runs takes effect only
  // when input returns.
  EnableWindow(OKbtn, enabled && inputEnabled_);
}

void TWin32MainWindow::SetRepeatAllowed(bool allowed) {
  repeatAllowed_ = allowed;
  EnableMenuItem(fileMenu_, idRepeatItem,
                 MF_BYCOMMAND | (allowed && inputEnabled_ ? MF_ENABLED : MF_GRAYED));
}

void TWin32MainWindow::SetMemoWidth(int width) {
  RECT client{};
  GetClientRect(hwnd_, &client);
  // Only the lower bound is applied here; Layout may still narrow the pane when the window lacks
  // room for the preview.
  memoWidth_ = std::max(Scaled(hwnd_, kMinMemo), width);
  Layout();
}

void TWin32MainWindow::GoToNumber() {
  // Ignored while an action runs, so F2 or Ctrl+L cannot move the focus into a disabled field.
  if (inputEnabled_) eRecieptNo.TakeFocus();
}

SIZE TWin32MainWindow::UsableMinimum() const {
  const auto s = [this](int px) { return Scaled(hwnd_, px); };
  // One control row: a line of bold text plus 10 scaled pixels, the same value Layout uses.
  const int row = MeasureText(hwnd_, bold_.Get(), L"0").cy + s(10);
  const int top = s(kMargin) + MeasureText(hwnd_, bold_.Get(), L"0").cy + s(kGap) + row;
  // The top row's width summed exactly as Layout places it, including the 16-pixel break before
  // the port label.
  const int width = s(kMargin) * 2 + MeasureText(hwnd_, font_.Get(), WindowText(prompt_)).cx +
                    s(kGap) + eRecieptNo.PreferredWidth() + s(kGap) + s(kSmallButtonWidth) + s(16) +
                    MeasureText(hwnd_, font_.Get(), WindowText(portLabel_)).cx + s(kGap) +
                    PortCombo.PreferredWidth() + s(kGap) + s(kSmallButtonWidth);
  RECT bar{};
  GetWindowRect(StatusBar, &bar);
  // The heading and top row, the memo at its minimum height, the button row, a bottom margin and
  // the status bar's own height.
  const int height =
      top + s(kGap) + s(kMinMemo) + s(kGap) + row + s(kMargin) + (bar.bottom - bar.top);
  int statusWidth = 0;
  for (int w : kStatusWidths) statusWidth += s(w);
  // Never narrower than the three fixed status parts plus 40 scaled pixels for the note.
  return SIZE{std::max(width, statusWidth + s(40)), height};
}

RECT TWin32MainWindow::SplitterRect() const {
  RECT memo{};
  GetWindowRect(MemoReciept, &memo);
  MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&memo), 2);
  // The splitter is the kSplitter-wide strip to the right of the memo, in client coordinates and
  // as tall as the memo.
  return RECT{memo.right, memo.top, memo.right + Scaled(hwnd_, kSplitter), memo.bottom};
}

void TWin32MainWindow::Layout() {
  // Does nothing until Build has made the status bar, its last control, so size messages that
  // arrive during creation find no controls to move.
  if (!StatusBar) return;
  const auto s = [this](int px) { return Scaled(hwnd_, px); };
  RECT client{};
  GetClientRect(hwnd_, &client);
  // The status bar re-fits itself to the parent's new size before its height is read.
  SendMessageW(StatusBar, WM_SIZE, 0, 0);
  RECT bar{};
  GetWindowRect(StatusBar, &bar);
  const int barHeight = bar.bottom - bar.top;
  int parts[4];
  int right = 0;
  // Each part's right edge is the running sum (unscaled: 180, 350, 490), then -1 stretches the
  // last part to the bar's end.
  for (int k = 0; k < 3; ++k) parts[k] = right += s(kStatusWidths[k]);
  parts[3] = -1;
  SendMessageW(StatusBar, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(parts));

  const int left = s(kMargin);
  int top = s(kMargin);
  const int headingHeight = MeasureText(hwnd_, bold_.Get(), WindowText(heading_)).cy;
  MoveWindow(heading_, left, top, client.right - 2 * left, headingHeight, TRUE);
  top += headingHeight + s(kGap);

  const int row = MeasureText(hwnd_, bold_.Get(), L"0").cy + s(10);
  // Centres a control of the given height vertically in the current row and returns its right
  // edge, where the next control's x starts.
  const auto place = [&](HWND control, int x, int width, int height) {
    MoveWindow(control, x, top + (row - height) / 2, width, height, TRUE);
    return x + width;
  };
  const int textHeight = MeasureText(hwnd_, font_.Get(), L"0").cy;
  int x = left;
  x = place(prompt_, x, MeasureText(hwnd_, font_.Get(), WindowText(prompt_)).cx, textHeight);
  // The number field is 2 scaled pixels shorter than the row, while the buttons fill the whole row
  // height.
  x = place(eRecieptNo.Handle(), x + s(kGap), eRecieptNo.PreferredWidth(), row - s(2));
  x = place(btnSearch, x + s(kGap), s(kSmallButtonWidth), row);
  x += s(16);
  x = place(portLabel_, x, MeasureText(hwnd_, font_.Get(), WindowText(portLabel_)).cx, textHeight);
  // A drop-down list's height is its closed height plus the list it drops.
  MoveWindow(PortCombo.Handle(), x + s(kGap), top, PortCombo.PreferredWidth(), s(200), TRUE);
  x += s(kGap) + PortCombo.PreferredWidth();
  place(btnTestPrn, x + s(kGap), s(kSmallButtonWidth), row);
  top += row + s(kGap);

  // The buttons are anchored to the bottom just above the status bar, and the panes fill the
  // height between the top row and them.
  const int buttonsTop = client.bottom - barHeight - s(kMargin) - row;
  const int buttonRight = client.right - s(kMargin);
  MoveWindow(Cancelbtn, buttonRight - s(kButtonWidth), buttonsTop, s(kButtonWidth), row, TRUE);
  MoveWindow(OKbtn, buttonRight - 2 * s(kButtonWidth) - s(kGap), buttonsTop, s(kButtonWidth), row,
             TRUE);

  // The receipt keeps the width the operator gives it; the preview takes what the window gains
  // or loses, never less than its own minimum while the receipt can give way.
  const int paneBottom = buttonsTop - s(kGap);
  const int available = client.right - 2 * left - s(kSplitter);
  // Example in unscaled numbers: a client width of 860 with margin 8 and splitter 6 gives
  // available 838, and a memo width of 400 stays 400 (limit 638). Where available is 500 it
  // shrinks to 300, but never below kMinMemo (120), even if the preview then gets less than 200.
  const int memo = std::max(std::min(memoWidth_, available - s(kMinPreview)), s(kMinMemo));
  // max(0, …) keeps the memo's height from going negative in a window too short for the panes.
  MoveWindow(MemoReciept, left, top, memo, std::max(0, paneBottom - top), TRUE);
  const RECT preview{left + memo + s(kSplitter), top, client.right - left, paneBottom};
  Preview.Layout(preview);
  // Repaints the whole client area, including the splitter strip, which belongs to no control.
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void TWin32MainWindow::Command(int id, int code) {
  // An event is called only when the view has set it.
  const auto fire = [](const std::function<void()>& event) {
    if (event) event();
  };
  switch (id) {
    case idSearch:
      if (code == BN_CLICKED) fire(OnSearch);
      break;
    case idTest:
      if (code == BN_CLICKED) fire(OnTest);
      break;
    case idRefund:
      // The refund fires only while refundEnabled_ holds, whatever sent the click.
      if (code == BN_CLICKED && refundEnabled_) fire(OnRefund);
      break;
    case idClose:
    case idCloseItem:
      // A button sends BN_CLICKED and a menu item sends code 0; both post WM_CLOSE, so the
      // OnCloseQuery check there decides.
      if (code == BN_CLICKED || code == 0) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
      break;
    case idHistoryItem:
      // Menu commands check the same flags that gray their items.
      if (inputEnabled_) fire(OnHistory);
      break;
    case idRepeatItem:
      if (inputEnabled_ && repeatAllowed_) fire(OnRepeat);
      break;
    case idPort:
      // Only the operator's choice counts as a change; filling the list does not.
      if (code == CBN_SELCHANGE) fire(OnPortChosen);
      break;
    case idNumber:
      // Typing in the focused number field clears the note; text set while the focus is elsewhere
      // leaves the note in place.
      if (code == EN_UPDATE && GetFocus() == eRecieptNo.Handle()) SetNote(L"");
      break;
    default:
      break;
  }
}

bool TWin32MainWindow::Mnemonic(wchar_t typed) {
  // The window's "&" letters: the two buttons, the articles' label and the menu; read when the
  // key comes, so that disabled and hidden ones take no key.
  const auto usable = [](HWND control) { return Shown(control) && IsWindowEnabled(control); };
  // Indexes 0 to 2 are these controls and index 3, appended below, is the menu; found is matched
  // against that order.
  const std::vector<HWND> targets = {OKbtn, Cancelbtn, Preview.ChoiceHint};
  std::vector<std::wstring> captions;
  for (HWND control : targets) {
    // The articles' label counts only while the list it leads to can take the focus.
    const bool articles = control != Preview.ChoiceHint || usable(Preview.Articles.Handle());
    captions.push_back(usable(control) && articles ? WindowText(control) : std::wstring());
  }
  // An empty caption takes no key, so the menu's letter does nothing while input is off.
  captions.push_back(inputEnabled_ ? kFileMenu : L"");
  const int found = CaptionForKey(captions, typed);
  if (found < 0) return false;
  if (found == 3) {
    // The menu opens as its own Alt+Ф opens it.
    PostMessageW(hwnd_, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(MnemonicOf(kFileMenu)));
  } else if (targets[static_cast<std::size_t>(found)] == Preview.ChoiceHint) {
    // The label is static, so its letter moves the focus to the articles list rather than clicking
    // anything.
    SetFocus(Preview.Articles.Handle());
  } else {
    // BM_CLICK comes back to Command as BN_CLICKED, just like a mouse click.
    SendMessageW(targets[static_cast<std::size_t>(found)], BM_CLICK, 0, 0);
  }
  return true;
}

bool TWin32MainWindow::PreTranslate(MSG& msg) {
  // Messages for windows outside this one pass untouched.
  if (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd)) return false;
  if (Preview.Articles.Editing() && GetFocus() &&
      GetParent(GetFocus()) == Preview.Articles.Handle())
    return false;  // the quantity editor takes its own keys
  if (msg.message == WM_SYSCHAR) {
    // While an action runs, every Alt+letter is swallowed, so none reaches the menu or a control.
    if (!inputEnabled_) return true;
    return Mnemonic(static_cast<wchar_t>(msg.wParam));
  }
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  const auto key = static_cast<unsigned>(msg.wParam);
  const TMainKey command =
      MainWindowKey(key, KeyDown(VK_CONTROL), KeyDown(VK_SHIFT), KeyDown(VK_MENU));
  if (command != TMainKey::None) {
    // Shortcut keys are swallowed but do nothing while input is off.
    if (!inputEnabled_) return true;
    if (command == TMainKey::GoToNumber) GoToNumber();
    if (command == TMainKey::History && OnHistory) OnHistory();
    if (command == TMainKey::Repeat && repeatAllowed_ && OnRepeat) OnRepeat();
    return true;
  }
  if (msg.message == WM_KEYDOWN && key == VK_RETURN) {
    HWND focus = GetFocus();
    // Enter in the number field calls OnNumberEnter, and on an enabled focused button it clicks
    // that button; anywhere else it is only consumed.
    if (inputEnabled_ && focus == eRecieptNo.Handle() && OnNumberEnter)
      OnNumberEnter();
    else if (inputEnabled_ && focus && IsButton(focus) && IsWindowEnabled(focus))
      SendMessageW(focus, BM_CLICK, 0, 0);
    return true;  // never the dialog manager's IDOK
  }
  // Escape is swallowed, so the keyboard navigation never sees it.
  if (msg.message == WM_KEYDOWN && key == VK_ESCAPE) return true;
  return false;
}

LRESULT TWin32MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      if (!StatusBar) break;
      // The usable minimum where the screen has the room, the whole work area where it has not.
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      const SIZE minimum = UsableMinimum();
      // The minimum is a client size, so it is turned into an outer size before being compared
      // with the work area.
      const SIZE frame = FrameSizeFor(hwnd_, minimum.cx, minimum.cy);
      const RECT area = WorkAreaOf(hwnd_);
      info->ptMinTrackSize.x =
          std::min(static_cast<int>(frame.cx), static_cast<int>(area.right - area.left));
      info->ptMinTrackSize.y =
          std::min(static_cast<int>(frame.cy), static_cast<int>(area.bottom - area.top));
      return 0;
    }
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      MakeFonts();
      // Every control must be given the new font handles, because MakeFonts replaced the old ones.
      for (HWND control : {prompt_, portLabel_, btnSearch, btnTestPrn, OKbtn, Cancelbtn, StatusBar})
        SetFont(control, font_.Get());
      for (HWND control : {heading_, eRecieptNo.Handle(), PortCombo.Handle()})
        SetFont(control, bold_.Get());
      SetFont(MemoReciept, memoFont_.Get());
      Preview.MakeFonts();
      // memoWidth_ is scaled by the new DPI over the old one before dpi_ is updated: 400 at 96 dpi
      // becomes 600 at 144.
      memoWidth_ = MulDiv(memoWidth_, HIWORD(wParam), dpi_);
      dpi_ = HIWORD(wParam);
      // The window takes the system's suggested rectangle for the new DPI, and Layout then uses
      // the new client size.
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      Layout();
      return 0;
    }
    case WM_COMMAND:
      Command(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (Preview.Articles.OnNotify(reinterpret_cast<const NMHDR*>(lParam), result)) return result;
      break;
    }
    case kChosenMessage:
      Preview.Articles.Settle();
      return 0;
    case kRunOnGuiMessage:
      // The pointer is passed on as it is; this handler neither runs it nor deletes it.
      if (OnRunOnGui) OnRunOnGui(reinterpret_cast<std::function<void()>*>(lParam));
      return 0;
    case kActionDoneMessage:
      if (OnActionDone) OnActionDone();
      return 0;
    case kDispatchMessage: {
      // This handler owns the function its lParam points to: the unique_ptr deletes it after the
      // call, and also when it holds nothing callable.
      std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lParam));
      if (work && *work) (*work)();
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      COLORREF colour = CLR_INVALID;
      // The preview may give its labels their own text colour.
      if (Preview.LabelColour(reinterpret_cast<HWND>(lParam), colour)) SetTextColor(dc, colour);
      // The read-only receipt memo also sends this message; it falls through to the default
      // handling and keeps its usual background.
      if (reinterpret_cast<HWND>(lParam) == MemoReciept) break;
      SetBkMode(dc, TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_SETCURSOR: {
      POINT at{};
      GetCursorPos(&at);
      ScreenToClient(hwnd_, &at);
      const RECT splitter = SplitterRect();
      // Only over the client area, so the frame's own sizing cursors are untouched.
      if (LOWORD(lParam) == HTCLIENT && PtInRect(&splitter, at)) {
        SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
        return TRUE;
      }
      break;
    }
    case WM_LBUTTONDOWN: {
      const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const RECT splitter = SplitterRect();
      if (PtInRect(&splitter, at)) {
        dragging_ = true;
        // The grab offset within the strip keeps the splitter from jumping under the cursor while
        // it is dragged.
        dragOffset_ = at.x - splitter.left;
        // Capture keeps mouse moves arriving even when the cursor leaves the window during the
        // drag.
        SetCapture(hwnd_);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (dragging_) {
        const int x = static_cast<short>(LOWORD(lParam));
        // The new memo width is the cursor x minus the grab offset and the left margin: x 410,
        // offset 2 and margin 8 give 400. Layout still applies its own limits.
        memoWidth_ = std::max(Scaled(hwnd_, kMinMemo), x - dragOffset_ - Scaled(hwnd_, kMargin));
        Layout();
      }
      return 0;
    case WM_LBUTTONUP:
      if (dragging_) {
        dragging_ = false;
        ReleaseCapture();
      }
      return 0;
    case WM_ACTIVATE:
      // The control that had the focus gets it back when the window is active again.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
      } else if (lastFocus_ && IsWindow(lastFocus_) && IsWindowEnabled(lastFocus_)) {
        SetFocus(lastFocus_);
        return 0;
      }
      break;
    case WM_CLOSE:
      // OnCloseQuery can veto the close; when it is not set, the window always closes.
      if (OnCloseQuery && !OnCloseQuery()) return 0;
      DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      // Ends the message loop once the main window is gone.
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return TWindowBase::OnMessage(message, wParam, lParam);
}
