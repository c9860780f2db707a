/*
 * Shows a modal, resizable list of refunds and returns the receipt number the user picks, or 0.
 * list_ is a copy of the caller's list. order_ holds indexes into list_.Rows in the current sort,
 * and shown_ is the part of order_ that passes the day and number filters. Table row r shows
 * list_.Rows[shown_[r]]. ApplyFilter refills the table and status labels from these. Layout places
 * the controls from the client size and must run again whenever a status label is shown or hidden,
 * because only visible labels take space. Choose and the close paths set done_, which ends
 * RunModal.
 */
#include "app/win32/HistoryDialog.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/win32/ChoiceDialog.h"
#include "app/win32/HistoryOrder.h"
#include "app/win32/KeyboardShortcuts.h"
#include "app/win32/MessageBoxes.h"
#include "app/win32/WinCommon.h"
#include "app/win32/WinText.h"
#include "base/FileLogger.h"
#include "base/StrResUnit.h"
#include "refund/HistoryCsv.h"
#include "refund/HistoryDay.h"

namespace {

// idLabels and the three IDs after it are given to the four status and hint labels.
enum TId { idDay = 200, idFilter, idTable, idSave, idClose, idDayLabel, idFilterLabel, idLabels };

constexpr int kMargin = 8;
constexpr int kGap = 6;
constexpr int kButtonWidth = 100;

// Columns that hold numbers are right-aligned.
bool IsNumberColumn(std::size_t column) {
  return column == hcReceipt || column == hcRefundReceipt || column == hcCreditNote ||
         column == hcPaidBack;
}

class THistoryDialog : public TWindowBase {
 public:
  THistoryDialog(HWND owner, const THistoryList& list);
  int Run();

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  HWND Label(const std::wstring& text, int id);
  void Layout();
  void ApplyFilter();
  void Choose(int row);
  void Save();
  bool Keys(MSG& msg);
  std::string ChosenDay() const;

  HWND owner_;
  THistoryList list_;
  std::vector<std::string> days_;  // "" first: all days
  // order_ indexes list_.Rows in the current sort order; shown_ is the filtered subset, still in
  // that order.
  std::vector<std::size_t> order_;
  std::vector<std::size_t> shown_;
  // The table starts sorted by date, newest first.
  std::size_t sortColumn_ = hcDate;
  bool descending_ = true;
  HWND dayLabel_, day_, filterLabel_, filter_, table_, empty_, total_, saved_, keys_, save_, close_;
  TFont font_, bold_;
  // 0 means no row was chosen.
  int chosen_ = 0;
  bool done_ = false;
};

HWND THistoryDialog::Label(const std::wstring& text, int id) {
  HWND label = MakeControl(hwnd_, WC_STATICW, text, SS_LEFT, id);
  SetFont(label, font_.Get());
  return label;
}

THistoryDialog::THistoryDialog(HWND owner, const THistoryList& list) : owner_(owner), list_(list) {
  Create(L"StornoHistoryDialog", WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT,
         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN,
         Wide(msgRefundHistory), 960, 520, owner, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  font_ = TFont(MakeUiFont(hwnd_));
  bold_ = TFont(MakeUiFont(hwnd_, 1.0, true));

  dayLabel_ = Label(L"&Ден:", idDayLabel);
  day_ = MakeControl(hwnd_, WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, idDay);
  SetFont(day_, font_.Get());
  SetAccessibleName(day_, L"Ден");
  // The combo items are added in the same order as days_, so a combo index is also an index into
  // days_.
  days_.push_back("");
  for (const std::string& d : HistoryDays(list_)) days_.push_back(d);
  for (const std::string& d : days_)
    SendMessageW(day_, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(Wide(DayChoiceText(d, list_.Today)).c_str()));
  // A manager opens the list to close the day: today comes first. Without a known today all
  // days show.
  SendMessageW(day_, CB_SETCURSEL, list_.Today.empty() ? 0 : 1, 0);

  filterLabel_ = Label(L"&Номер на касова бележка:", idFilterLabel);
  // ES_NUMBER lets only digits be typed.
  filter_ = MakeControl(hwnd_, WC_EDITW, L"", ES_AUTOHSCROLL | ES_NUMBER | WS_TABSTOP, idFilter,
                        WS_EX_CLIENTEDGE);
  SetFont(filter_, font_.Get());
  SetAccessibleName(filter_, L"Търсене по номер на касова бележка");

  table_ = MakeControl(hwnd_, WC_LISTVIEWW, L"",
                       LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP, idTable,
                       WS_EX_CLIENTEDGE);
  SetFont(table_, font_.Get());
  ListView_SetExtendedListViewStyle(table_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  SetAccessibleName(table_, Wide(msgRefundHistory));
  SetAccessibleDescription(table_,
                           L"Enter на ред търси бележката му отново; щракване върху заглавие "
                           L"подрежда");
  // One column is added per heading, each at a provisional scaled width of 90; FitListColumns
  // resizes them after the first fill.
  for (std::size_t c = 0; c < list_.Headings.size(); ++c) {
    const std::wstring heading = Wide(list_.Headings[c]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = IsNumberColumn(c) ? LVCFMT_RIGHT : LVCFMT_LEFT;
    column.cx = Scaled(hwnd_, 90);
    column.pszText = const_cast<wchar_t*>(heading.c_str());
    column.iSubItem = static_cast<int>(c);
    ListView_InsertColumn(table_, static_cast<int>(c), &column);
  }

  // ApplyFilter and Save show or hide these labels; Layout stacks the visible ones above the
  // buttons.
  empty_ = Label(L"", idLabels);
  total_ = Label(L"", idLabels + 1);
  SetFont(total_, bold_.Get());
  saved_ = Label(L"", idLabels + 2);
  SetAccessibleName(saved_, L"Запис");
  ShowWindow(saved_, SW_HIDE);
  keys_ = Label(
      L"Enter: търсене на избраната бележка    Alt+Д: ден    Alt+Н: номер    "
      L"Alt+З: запис    Escape: затваряне",
      idLabels + 3);
  save_ = MakeControl(hwnd_, WC_BUTTONW, L"&Запис...", BS_PUSHBUTTON | WS_TABSTOP, idSave);
  SetFont(save_, font_.Get());
  SetAccessibleName(save_, L"Запис на показаните редове във файл CSV");
  SetAccessibleDescription(save_,
                           L"Alt+З; редовете, които списъкът показва, в реда, в който ги показва");
  close_ = MakeControl(hwnd_, WC_BUTTONW, L"Затвори", BS_PUSHBUTTON | WS_TABSTOP, idClose);
  SetFont(close_, font_.Get());
  SetAccessibleName(close_, L"Затвори историята");
  SetAccessibleDescription(close_, L"Escape");

  // The first fill must come before FitListColumns so the columns fit real contents.
  order_ = SortedHistoryRows(list_, sortColumn_, descending_);
  ApplyFilter();
  FitListColumns(table_);

  // Wide enough for every column, never wider or taller than the work area it opens on.
  const RECT area = WorkAreaOf(owner);
  // At 100% scale on a 1920 by 1080 work area: width min(960, 1728) gives 960, height min(520,
  // 972) gives 520.
  const int width = std::min(Scaled(hwnd_, 960), static_cast<int>((area.right - area.left) * 0.9));
  const int height = std::min(Scaled(hwnd_, 520), static_cast<int>((area.bottom - area.top) * 0.9));
  SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
  CentreOnWorkArea(hwnd_, owner);
  Layout();
}

std::string THistoryDialog::ChosenDay() const {
  // CB_GETCURSEL returns a negative value when nothing is selected; that case and any out-of-range
  // index give "", which means all days.
  const LRESULT index = SendMessageW(day_, CB_GETCURSEL, 0, 0);
  return index >= 0 && static_cast<std::size_t>(index) < days_.size()
             ? days_[static_cast<std::size_t>(index)]
             : std::string();
}

void THistoryDialog::ApplyFilter() {
  const std::string day = ChosenDay();
  // FilteredHistoryRows keeps rows of the chosen day whose receipt number begins with the trimmed
  // typed digits; an empty field matches every row.
  shown_ = FilteredHistoryRows(list_, order_, day, Narrow(WindowText(filter_)));
  // Redraw is off while the table is refilled, so the rows are not repainted one by one.
  SendMessageW(table_, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(table_);
  for (std::size_t r = 0; r < shown_.size(); ++r) {
    const THistoryRow& row = list_.Rows[shown_[r]];
    for (std::size_t c = 0; c < row.Cells.size(); ++c) {
      const std::wstring text = Wide(row.Cells[c]);
      // Column 0 creates the item at position r; the other columns fill subitems of that same row.
      if (c == 0) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(r);
        item.pszText = const_cast<wchar_t*>(text.c_str());
        ListView_InsertItem(table_, &item);
      } else {
        ListView_SetItemText(table_, static_cast<int>(r), static_cast<int>(c),
                             const_cast<wchar_t*>(text.c_str()));
      }
    }
  }
  // The first row is selected and focused so that Enter in the table chooses it.
  if (!shown_.empty()) {
    const UINT mark = LVIS_FOCUSED | LVIS_SELECTED;
    ListView_SetItemState(table_, 0, mark, mark);
  }
  SendMessageW(table_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(table_, nullptr, TRUE);

  // The day's total stands whatever number is typed: it is what the day paid back.
  const std::vector<std::size_t> ofDay = RowsOfDay(list_, day);
  const std::wstring total = Wide(HistoryTotalsText(HistoryTotals(list_, ofDay), day));
  SetWindowTextW(total_, total.c_str());
  SetAccessibleName(total_, total);
  std::wstring empty;
  // With no rows at all, the list's own empty text is used; with rows but none on the chosen day,
  // the day's text. The label is shown only when the table is empty and there is text, so a number
  // that matches nothing shows no label.
  if (list_.Rows.empty())
    empty = Wide(list_.Empty);
  else if (ofDay.empty())
    empty = Wide(NoRefundsOnDayText(day));
  SetWindowTextW(empty_, empty.c_str());
  SetAccessibleName(empty_, empty);
  ShowWindow(empty_, shown_.empty() && !empty.empty() ? SW_SHOWNA : SW_HIDE);
}

void THistoryDialog::Layout() {
  const auto s = [this](int px) { return Scaled(hwnd_, px); };
  RECT client{};
  GetClientRect(hwnd_, &client);
  // A control row is one text line high plus 10 scaled pixels.
  const int row = MeasureText(hwnd_, font_.Get(), L"0").cy + s(10);
  const int text = MeasureText(hwnd_, font_.Get(), L"0").cy;
  const int width = client.right - 2 * s(kMargin);
  int x = s(kMargin);
  int top = s(kMargin);
  // Each label is centred vertically in the row at x, and x advances past it by one gap.
  const auto label = [&](HWND control) {
    const int w = MeasureText(hwnd_, font_.Get(), WindowText(control)).cx;
    MoveWindow(control, x, top + (row - text) / 2, w, text, TRUE);
    x += w + s(kGap);
  };
  label(dayLabel_);
  // The combo's height of 240 includes its drop-down list.
  MoveWindow(day_, x, top, s(200), s(240), TRUE);
  x += s(200) + s(16);
  label(filterLabel_);
  // The number field stretches to the right margin but is never narrower than 80 scaled pixels.
  MoveWindow(filter_, x, top, std::max(s(80), static_cast<int>(client.right) - s(kMargin) - x),
             row - s(2), TRUE);
  top += row + s(kGap);

  // Close sits rightmost on the bottom row, Save to its left, and the key hint fills what remains
  // on the left.
  const int buttonsTop = client.bottom - s(kMargin) - row;
  MoveWindow(close_, client.right - s(kMargin) - s(kButtonWidth), buttonsTop, s(kButtonWidth), row,
             TRUE);
  MoveWindow(save_, client.right - s(kMargin) - 2 * s(kButtonWidth) - s(kGap), buttonsTop,
             s(kButtonWidth), row, TRUE);
  MoveWindow(keys_, s(kMargin), buttonsTop,
             std::max(0, static_cast<int>(client.right) - 3 * s(kMargin) - 2 * s(kButtonWidth)),
             row, TRUE);
  int bottom = buttonsTop - s(kGap);
  // Labels are stacked upward from just above the buttons, each measured at the full wrap width;
  // hidden ones take no space.
  for (HWND below : {saved_, total_, empty_}) {
    if (!Shown(below)) continue;
    HFONT font = below == total_ ? bold_.Get() : font_.Get();
    const int h = MeasureText(hwnd_, font, WindowText(below), width).cy;
    bottom -= h;
    MoveWindow(below, s(kMargin), bottom, width, h, TRUE);
    bottom -= s(kGap);
  }
  // The table fills what is left between the top row and the lowest stacked label, with a floor of
  // 60 scaled pixels.
  MoveWindow(table_, s(kMargin), top, width, std::max(s(60), bottom - top), TRUE);
}

void THistoryDialog::Choose(int row) {
  // An out-of-range row, such as -1 when no item is focused, is ignored and the dialog stays open.
  if (row < 0 || static_cast<std::size_t>(row) >= shown_.size()) return;
  chosen_ = list_.Rows[shown_[static_cast<std::size_t>(row)]].RecieptNo;
  done_ = true;
}

void THistoryDialog::Save() {
  const std::string day = ChosenDay();
  wchar_t path[MAX_PATH] = {};
  // For example, a chosen day gives "storno-<day>.csv"; all days gives "storno-history.csv".
  const std::wstring name = L"storno-" + (day.empty() ? L"history" : Wide(day)) + L".csv";
  // lstrcpynW truncates and terminates within MAX_PATH.
  lstrcpynW(path, name.c_str(), MAX_PATH);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = hwnd_;
  // The filter is pairs of description and pattern, ended by an extra null.
  dialog.lpstrFilter = L"CSV (*.csv)\0*.csv\0\0";
  dialog.lpstrFile = path;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrTitle = L"Запис на историята като CSV";
  dialog.lpstrDefExt = L"csv";
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  // If the user cancels or the dialog fails, nothing changes.
  if (!GetSaveFileNameW(&dialog)) return;

  // Only the rows shown, in the order shown, are written.
  const std::string csv = HistoryCsv(list_, shown_);
  // Written beside the target and moved over it: a failure leaves the old file, not half of it.
  const std::wstring target = path;
  const std::wstring partial = target + L".part";
  bool written = false;
  DWORD error = 0;
  // CREATE_ALWAYS overwrites any ".part" file left over from an earlier attempt.
  HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD put = 0;
    // Success needs the whole buffer to be written and flushed.
    written = WriteFile(file, csv.data(), static_cast<DWORD>(csv.size()), &put, nullptr) &&
              put == csv.size() && FlushFileBuffers(file);
    // The error is taken before CloseHandle, which could change the last-error value.
    if (!written) error = GetLastError();
    CloseHandle(file);
    if (written && !MoveFileExW(partial.c_str(), target.c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      written = false;
      error = GetLastError();
    }
    // On any failure after the file was created, the partial file is removed.
    if (!written) DeleteFileW(partial.c_str());
  } else {
    error = GetLastError();
  }
  if (!written) {
    wchar_t reason[256] = {};
    // The system's text for the error code goes into a 256-character buffer in the default
    // language.
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                   reason, 256, nullptr);
    LogError("Refund history not saved to " + Narrow(target) + ": " + Narrow(reason));
    // An earlier success note is hidden so it does not stand beside the error.
    ShowWindow(saved_, SW_HIDE);
    ShowMessageBox(hwnd_, L"Историята не е записана във файла\r\n" + target + L"\r\n\r\n" + reason,
                   TMsgDlgType::mtError);
    // The saved_ label's visibility may have changed, so the labels are stacked again.
    Layout();
    return;
  }
  // For example, "Записани редове: 12, във файла C:\x.csv" reports the row count and the path.
  const std::wstring said =
      L"Записани редове: " + std::to_wstring(shown_.size()) + L", във файла " + target;
  SetWindowTextW(saved_, said.c_str());
  SetAccessibleName(saved_, said);
  ShowWindow(saved_, SW_SHOWNA);
  Layout();
}

bool THistoryDialog::Keys(MSG& msg) {
  // Keys only for this dialog and its children are handled.
  if (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd)) return false;
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
    done_ = true;
    return true;
  }
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
    // No button is the default (Enter chooses a row): Enter on a button presses that button.
    HWND focus = GetFocus();
    // Enter in the number field chooses the first shown row; in the table, the focused row; on a
    // button, clicks it. Anywhere else it does nothing but is still consumed.
    if (focus == filter_)
      Choose(0);
    else if (focus == table_)
      Choose(ListView_GetNextItem(table_, -1, LVNI_FOCUSED));
    else if (focus && IsButton(focus))
      SendMessageW(focus, BM_CLICK, 0, 0);
    return true;
  }
  // Alt plus a letter matches the marked letters of the two labels and the Save caption. A label's
  // letter moves the focus to its control. Every WM_SYSCHAR is consumed, including unknown
  // letters.
  if (msg.message == WM_SYSCHAR) {
    const std::vector<std::wstring> captions = {WindowText(dayLabel_), WindowText(filterLabel_),
                                                WindowText(save_)};
    const int k = CaptionForKey(captions, static_cast<wchar_t>(msg.wParam));
    if (k == 0) SetFocus(day_);
    if (k == 1) SetFocus(filter_);
    if (k == 2) SendMessageW(save_, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

LRESULT THistoryDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      // The filter is reapplied and the controls laid out again, because the empty-list label may
      // appear or vanish.
      if (id == idDay && code == CBN_SELCHANGE) ApplyFilter(), Layout();
      if (id == idFilter && code == EN_CHANGE) ApplyFilter(), Layout();
      if (id == idSave && code == BN_CLICKED) Save();
      if (id == idClose && code == BN_CLICKED) done_ = true;
      return 0;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Notifications from other controls go to the default handling.
      if (header->hwndFrom != table_) break;
      if (header->code == NM_DBLCLK) {
        // A double click on empty space gives iItem -1, which Choose ignores.
        Choose(reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem);
        return 0;
      }
      if (header->code == LVN_COLUMNCLICK) {
        const auto column =
            static_cast<std::size_t>(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
        // The same heading again turns the order round; another sorts by it ascending.
        descending_ = column == sortColumn_ ? !descending_ : false;
        sortColumn_ = column;
        order_ = SortedHistoryRows(list_, sortColumn_, descending_);
        ApplyFilter();
        return 0;
      }
      break;
    }
    case WM_CLOSE:
      // Closing leaves chosen_ unchanged, so Run returns 0 unless a row was chosen before.
      done_ = true;
      return 0;
    case WM_CTLCOLORSTATIC:
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default:
      break;
  }
  return TWindowBase::OnMessage(message, wParam, lParam);
}

int THistoryDialog::Run() {
  // Focus starts in the table so that Enter chooses the selected row.
  SetFocus(table_);
  RunModal(hwnd_, owner_, done_, [this](MSG& msg) { return Keys(msg); });
  return chosen_;
}

}  // namespace

// Builds the dialog from the list and runs it modally; the return value is the chosen receipt
// number, or 0.
int ShowHistoryDialog(HWND owner, const THistoryList& list) {
  THistoryDialog dialog(owner, list);
  return dialog.Run();
}
