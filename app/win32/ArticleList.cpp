/*
 * Runs the preview's list of receipt articles: a report-style list view with check boxes and a
 * quantity cell per article, plus a child edit control laid over the quantity cell while it is
 * edited. Show fills the rows, and the operator's ticks and edits change the row's TRow record and
 * its cells. Each change calls Changed, which posts one kChosenMessage to the parent. The parent
 * must route that message to Settle, which hands Chosen to OnChosen. The filling_ flag marks state
 * changes made by the code, so the notification handlers do not treat them as the operator's.
 */
#include "app/win32/ArticleList.h"

#include <commctrl.h>

#include "app/win32/WinCommon.h"
#include "app/win32/WinText.h"
#include "app/windowlogic/QuantityText.h"
#include "refund/TextUtil.h"

namespace {

// Check box state image indices of a list view with LVS_EX_CHECKBOXES: 0 shows no box, 1 an empty
// box, 2 a ticked one.
constexpr int kNoCheckBox = 0;
constexpr int kUnticked = 1;
constexpr int kTicked = 2;
// Posted to the list when its quantity editor lost the focus.
constexpr UINT kEditorLeftMessage = WM_APP + 10;

// Quantities are held as thousandths and shown through MilliText.
std::wstring Milli(int64_t milli) {
  return Wide(MilliText(milli));
}

// Only filters keystrokes; whether the text is a quantity is decided by ParseQuantity when the
// editor closes.
bool IsQuantityChar(wchar_t c) {
  return (c >= L'0' && c <= L'9') || c == L'.' || c == L',';
}

// The state image index sits in bits 12–15 of an item's state: a state of 0x2000 gives 2, a ticked
// box.
int StateImage(UINT state) {
  return static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12);
}

}  // namespace

HWND TArticleList::Create(HWND parent, int id, HFONT font) {
  hwnd_ = MakeControl(parent, WC_LISTVIEWW, L"",
                      LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP, id,
                      WS_EX_CLIENTEDGE);
  SetFont(hwnd_, font);
  ListView_SetExtendedListViewStyle(hwnd_,
                                    LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  const wchar_t* headings[colCount] = {L"No", L"Артикул", L"Продадено", L"Остава", L"Сторно"};
  for (int c = 0; c < colCount; ++c) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = c == colName ? LVCFMT_LEFT : LVCFMT_RIGHT;
    column.cx = Scaled(hwnd_, c == colName ? 200 : 80);
    column.pszText = const_cast<wchar_t*>(headings[c]);
    column.iSubItem = c;
    ListView_InsertColumn(hwnd_, c, &column);
  }
  SetAccessibleName(hwnd_, L"Артикули за сторниране");
  // The subclass keeps a raw pointer to this object, so the object must live as long as the
  // window. The subclass is removed at WM_NCDESTROY.
  SetWindowSubclass(hwnd_, &TArticleList::ListProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
  return hwnd_;
}

// The name column takes the client width the other columns leave, but no less than 120 scaled.
// With a client width of 600 and four columns of 80, it gets 280. With a width of 400, the
// remainder of 80 is raised to 120.
void TArticleList::FitColumns() {
  RECT client{};
  GetClientRect(hwnd_, &client);
  int others = 0;
  for (int c = 0; c < colCount; ++c)
    if (c != colName) others += ListView_GetColumnWidth(hwnd_, c);
  const int name = client.right - others;
  ListView_SetColumnWidth(hwnd_, colName, name > Scaled(hwnd_, 120) ? name : Scaled(hwnd_, 120));
}

void TArticleList::SetCell(int row, int column, const std::wstring& text) {
  ListView_SetItemText(hwnd_, row, column, const_cast<wchar_t*>(text.c_str()));
}

// Removing the box (image 0) for a row with nothing left is what LVN_ITEMCHANGING lets through
// only while filling_ is set.
void TArticleList::ShowTick(int row) {
  const TRow& r = rows_[static_cast<std::size_t>(row)];
  const int image = r.LeftMilli <= 0 ? kNoCheckBox : r.Ticked ? kTicked : kUnticked;
  ListView_SetItemState(hwnd_, row, INDEXTOSTATEIMAGEMASK(image), LVIS_STATEIMAGEMASK);
}

void TArticleList::Fill(int row, const TPreviewArticle& a) {
  TRow& r = rows_[static_cast<std::size_t>(row)];
  r.Number = a.Number;
  r.LeftMilli = a.LeftMilli;
  // A row is ticked only when something is left and a quantity was chosen.
  r.Ticked = a.LeftMilli > 0 && a.ChosenMilli > 0;
  // Unticked, nothing of it is refunded, and the column says so (ticking takes all left).
  r.Quantity = Milli(a.ChosenMilli);
  SetCell(row, colNumber, std::to_wstring(a.Number));
  SetCell(row, colName, Wide(a.Text));
  SetCell(row, colSold, Milli(a.SoldMilli));
  SetCell(row, colLeft, Milli(a.LeftMilli));
  SetCell(row, colChosen, r.Quantity);
  ShowTick(row);
}

void TArticleList::Show(const std::vector<TPreviewArticle>& articles) {
  // Before the rows change, the open editor is dropped without accepting, since its row index may
  // name another article afterwards.
  if (editor_) CloseEditor(false);
  filling_ = true;
  // The list counts as the same only when the numbers match in count and order. Then the items are
  // kept and only their cells and ticks are rewritten, so selection and scroll stay.
  bool same = rows_.size() == articles.size();
  for (std::size_t k = 0; same && k < articles.size(); ++k)
    same = rows_[k].Number == articles[k].Number;
  if (!same) {
    ListView_DeleteAllItems(hwnd_);
    rows_.assign(articles.size(), TRow{});
    for (std::size_t k = 0; k < articles.size(); ++k) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(k);
      item.pszText = const_cast<wchar_t*>(L"");
      ListView_InsertItem(hwnd_, &item);
    }
  }
  for (std::size_t k = 0; k < articles.size(); ++k) Fill(static_cast<int>(k), articles[k]);
  // A new list starts on its first article that can be chosen.
  if (!same)
    for (std::size_t k = 0; k < rows_.size(); ++k)
      if (rows_[k].LeftMilli > 0) {
        const UINT mark = LVIS_FOCUSED | LVIS_SELECTED;
        ListView_SetItemState(hwnd_, static_cast<int>(k), mark, mark);
        break;
      }
  // The name column is widened last, after the other columns are sized.
  FitListColumns(hwnd_);
  FitColumns();
  filling_ = false;
}

bool TArticleList::Ticked(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
  const TRow& r = rows_[static_cast<std::size_t>(row)];
  // A row with nothing left never counts as ticked, whatever its flag.
  return r.LeftMilli > 0 && r.Ticked;
}

void TArticleList::SetTicked(int row, bool ticked) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  TRow& r = rows_[static_cast<std::size_t>(row)];
  if (r.LeftMilli <= 0) return;
  // A quantity that does not parse, or is 0, is replaced by the amount left: ticking a row showing
  // "0" with 2500 left shows 2.5 thousand-units' text from MilliText.
  if (ticked && ParseQuantity(Narrow(r.Quantity)).value_or(0) <= 0) {
    // Ticked with no quantity given: all that is left of it.
    r.Quantity = Milli(r.LeftMilli);
    SetCell(row, colChosen, r.Quantity);
  }
  r.Ticked = ticked;
  // filling_ is saved and restored, not cleared, so this can run inside Show as well as from
  // LVN_ITEMCHANGED. The state change from ShowTick then does not come back into SetTicked.
  const bool was = filling_;
  filling_ = true;
  ShowTick(row);
  filling_ = was;
  Changed();
}

std::vector<TRefundItem> TArticleList::Chosen() const {
  std::vector<TRefundItem> items;
  for (std::size_t k = 0; k < rows_.size(); ++k) {
    if (!Ticked(static_cast<int>(k))) continue;
    // A quantity that does not parse is handed on as 0.
    items.push_back({rows_[k].Number, ParseQuantity(Narrow(rows_[k].Quantity)).value_or(0)});
  }
  return items;
}

void TArticleList::Changed() {
  // Changes before the message loop runs are folded into one post. Until Settle runs, no further
  // message is posted.
  if (pending_) return;
  pending_ = true;
  // From the message loop, never from inside a change of the list.
  PostMessageW(GetParent(hwnd_), kChosenMessage, 0, 0);
}

void TArticleList::Settle() {
  if (!pending_) return;
  pending_ = false;
  if (OnChosen) OnChosen(Chosen());
}

void TArticleList::EditQuantity(const std::wstring& typed) {
  const int row = ListView_GetNextItem(hwnd_, -1, LVNI_FOCUSED);
  // Only the focused row, and only one with something left, can be edited. An editor already open
  // is accepted first.
  if (row < 0 || rows_[static_cast<std::size_t>(row)].LeftMilli <= 0) return;
  if (editor_) CloseEditor(true);
  RECT cell{};
  ListView_GetSubItemRect(hwnd_, row, colChosen, LVIR_BOUNDS, &cell);
  editedRow_ = row;
  editor_ = CreateWindowExW(
      0, WC_EDITW,
      typed.empty() ? rows_[static_cast<std::size_t>(row)].Quantity.c_str() : typed.c_str(),
      WS_CHILD | WS_VISIBLE | WS_BORDER | ES_RIGHT | ES_AUTOHSCROLL, cell.left, cell.top,
      cell.right - cell.left, cell.bottom - cell.top, hwnd_, nullptr, GetModuleHandleW(nullptr),
      nullptr);
  SetFont(editor_, reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)));
  SetAccessibleName(editor_, L"Количество за сторниране");
  SetWindowSubclass(editor_, &TArticleList::EditorProcedure, 2, reinterpret_cast<DWORD_PTR>(this));
  SetFocus(editor_);
  // A typed first character stays with the caret after it, so typing goes on. An empty start
  // selects the whole quantity, so typing replaces it.
  if (typed.empty())
    SendMessageW(editor_, EM_SETSEL, 0, -1);
  else
    SendMessageW(editor_, EM_SETSEL, typed.size(), typed.size());
}

void TArticleList::CloseEditor(bool accept) {
  if (!editor_) return;
  HWND editor = editor_;
  const int row = editedRow_;
  // editor_ is cleared before DestroyWindow. The editor's WM_KILLFOCUS handler then sees it is no
  // longer the open editor and posts nothing.
  editor_ = nullptr;
  editedRow_ = -1;
  const std::wstring typed = WindowText(editor);
  const bool hadFocus = GetFocus() == editor;
  DestroyWindow(editor);
  // Focus returns to the list only when the editor had it, so a click on another control keeps its
  // focus.
  if (hadFocus) SetFocus(hwnd_);
  // Escape, or a row that no longer exists, leaves the article as it was.
  if (!accept || row < 0 || row >= static_cast<int>(rows_.size())) return;
  const auto quantity = ParseQuantity(Narrow(typed));
  if (!quantity) {
    // What cannot be read as a quantity is not taken: the article keeps its quantity.
    MessageBeep(MB_OK);
    return;
  }
  TRow& r = rows_[static_cast<std::size_t>(row)];
  r.Quantity = Milli(*quantity);
  SetCell(row, colChosen, r.Quantity);
  // A quantity accepted means the operator wants that much of the article.
  if (!r.Ticked) {
    r.Ticked = true;
    filling_ = true;
    ShowTick(row);
    filling_ = false;
  }
  Changed();
}

bool TArticleList::OnNotify(const NMHDR* header, LRESULT& result) {
  if (header->hwndFrom != hwnd_) return false;
  switch (header->code) {
    case LVN_ITEMCHANGING: {
      const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
      const bool tick = (change->uChanged & LVIF_STATE) &&
                        StateImage(change->uNewState) != StateImage(change->uOldState);
      // An article with nothing left keeps its missing check box whatever the operator does.
      result = tick && !filling_ && change->iItem >= 0 &&
               rows_[static_cast<std::size_t>(change->iItem)].LeftMilli <= 0;
      return true;
    }
    case LVN_ITEMCHANGED: {
      const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
      if (filling_ || change->iItem < 0 || !(change->uChanged & LVIF_STATE)) return true;
      const int image = StateImage(change->uNewState);
      // A ticked or unticked box from a click or Space goes through SetTicked, as the operator's
      // choice. A change to no box is ignored.
      if (image != StateImage(change->uOldState) && image != kNoCheckBox)
        SetTicked(change->iItem, image == kTicked);
      result = 0;
      return true;
    }
    case NM_DBLCLK:
      EditQuantity(L"");
      result = 0;
      return true;
    case NM_CUSTOMDRAW: {
      auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(header));
      // Per-item drawing is requested at prepaint so each row with nothing left can be drawn in
      // grey text.
      if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
        result = CDRF_NOTIFYITEMDRAW;
      } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        const auto row = static_cast<std::size_t>(draw->nmcd.dwItemSpec);
        if (row < rows_.size() && rows_[row].LeftMilli <= 0)
          draw->clrText = GetSysColor(COLOR_GRAYTEXT);
        result = CDRF_DODEFAULT;
      } else {
        result = CDRF_DODEFAULT;
      }
      return true;
    }
    default:
      return false;
  }
}

LRESULT CALLBACK TArticleList::ListProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                             UINT_PTR, DWORD_PTR self) {
  auto* list = reinterpret_cast<TArticleList*>(self);
  switch (message) {
    case WM_CHAR: {
      const auto c = static_cast<wchar_t>(wParam);
      if (IsQuantityChar(c)) {
        list->EditQuantity(std::wstring(1, c));
        return 0;
      }
      // No search by the first letter, and no editor for a letter.
      if (c > L' ') return 0;
      break;
    }
    case WM_KEYDOWN:
      if (wParam == VK_F2) {
        list->EditQuantity(L"");
        return 0;
      }
      break;
    case kEditorLeftMessage:
      // Checked again on arrival: the editor may have been closed meanwhile, or the focus may have
      // come back to it.
      if (list->editor_ && GetFocus() != list->editor_) list->CloseEditor(true);
      return 0;
    // The editor is placed over the cell only once, so sizing or scrolling would leave it over the
    // wrong place. It is accepted and closed instead.
    case WM_SIZE:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL:
      if (list->editor_) list->CloseEditor(true);
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(hwnd, &TArticleList::ListProcedure, 1);
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK TArticleList::EditorProcedure(HWND hwnd, UINT message, WPARAM wParam,
                                               LPARAM lParam, UINT_PTR, DWORD_PTR self) {
  auto* list = reinterpret_cast<TArticleList*>(self);
  switch (message) {
    case WM_GETDLGCODE:
      // Enter accepts and Escape restores here, not in the window's keyboard navigation.
      return DLGC_WANTALLKEYS | DefSubclassProc(hwnd, message, wParam, lParam);
    case WM_KEYDOWN:
      // Enter accepts and Escape restores. Tab accepts but is swallowed, so focus stays in the
      // list.
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        list->CloseEditor(wParam == VK_RETURN);
        return 0;
      }
      if (wParam == VK_TAB) {
        list->CloseEditor(true);
        return 0;
      }
      break;
    case WM_CHAR: {
      const auto c = static_cast<wchar_t>(wParam);
      // Enter, Escape and Tab were already handled at key down. Their characters are dropped so
      // the edit control does not act on them again.
      if (c == L'\r' || c == 27 || c == L'\t') return 0;
      // Digits with up to three decimals: nothing else can be typed.
      if (c >= L' ' && !IsQuantityChar(c)) {
        MessageBeep(MB_OK);
        return 0;
      }
      break;
    }
    case WM_KILLFOCUS:
      // The default handling runs first. Closing is posted rather than done here, so the focus
      // change completes before the editor is destroyed.
      if (list->editor_ == hwnd) {
        // Leaving the quantity accepts it, as moving on in a table does.
        const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
        PostMessageW(list->hwnd_, kEditorLeftMessage, 0, 0);
        return result;
      }
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(hwnd, &TArticleList::EditorProcedure, 2);
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}
