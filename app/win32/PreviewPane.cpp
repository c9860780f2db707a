/*
 * Shows a refund preview as native controls in the parent window, each hidden until it has
 * something to show. Create makes the labels, the choice hint, the article list and the lines list
 * with consecutive ids. Show fills each control from a TRefundPreview, hides the empty ones and
 * triggers a re-layout through the parent's WM_SIZE. Layout then stacks the visible controls top
 * to bottom: labels get a height measured from their text, and the lists split what remains.
 * MakeFonts runs before any control exists and again on a rescale, because labels keep a font
 * index rather than a handle.
 */
#include "app/win32/PreviewPane.h"

#include <commctrl.h>

#include <algorithm>

#include "app/win32/WinText.h"

namespace {

// Indices into fonts_; MakeFonts fills the array in this same order.
enum TFontIndex { fPlain, fBold, fTitle, fPayBack, fList };

const COLORREF kRefusalColour = RGB(0xa0, 0x00, 0x00);
const COLORREF kNoticeColour = RGB(0x8a, 0x4b, 0x00);
constexpr int kGap = 4;
// Column index of the leva amounts in Lines; ShowLines hides the column by giving it zero width.
constexpr int kLevaColumn = 3;

// Flattens text for an accessible name: line breaks become spaces, runs of spaces shrink to one,
// and leading and trailing spaces are dropped. For example, "A\r\n B " becomes "A B".
std::wstring OneLine(std::wstring text) {
  for (wchar_t& c : text)
    if (c == L'\r' || c == L'\n') c = L' ';
  std::wstring simple;
  for (wchar_t c : text)
    if (!(c == L' ' && (simple.empty() || simple.back() == L' '))) simple += c;
  while (!simple.empty() && simple.back() == L' ') simple.pop_back();
  return simple;
}

}  // namespace

void TPreviewPane::Create(HWND parent, int firstId) {
  parent_ = parent;
  nextId_ = firstId;
  // Fonts come first, because MakeLabel and the controls below take their handles from fonts_.
  MakeFonts();
  // Each MakeLabel takes the next id in turn, so the order of creation fixes the ids.
  title_ = MakeLabel(L"Сторно бележка", fTitle, CLR_INVALID);
  refusal_ = MakeLabel(L"Не може да бъде сторнирана", fTitle, kRefusalColour);
  notice_ = MakeLabel(L"Внимание", fBold, kNoticeColour);
  earlier_ = MakeLabel(L"Сторнирано досега", fPlain, CLR_INVALID);
  // The hint is created right before Articles, so the article list is the control that follows it.
  ChoiceHint = MakeControl(parent, WC_STATICW,
                           L"&Артикули за сторниране: интервалът слага или маха отметката, "
                           L"цифрите задават количеството",
                           SS_LEFT, nextId_++);
  SetFont(ChoiceHint, fonts_[fPlain].Get());
  ShowWindow(ChoiceHint, SW_HIDE);
  Articles.Create(parent, nextId_++, fonts_[fList].Get());
  ShowWindow(Articles.Handle(), SW_HIDE);

  // Four columns: the article name, left-aligned at 200 scaled pixels, then three right-aligned
  // columns at 90.
  Lines =
      MakeControl(parent, WC_LISTVIEWW, L"",
                  LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_TABSTOP,
                  nextId_++, WS_EX_CLIENTEDGE);
  SetFont(Lines, fonts_[fList].Get());
  ListView_SetExtendedListViewStyle(Lines, LVS_EX_FULLROWSELECT);
  const wchar_t* headings[] = {L"Артикул", L"Количество x цена", L"EUR", L"Лева"};
  for (int c = 0; c < 4; ++c) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = c == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT;
    column.cx = Scaled(parent, c == 0 ? 200 : 90);
    column.pszText = const_cast<wchar_t*>(headings[c]);
    column.iSubItem = c;
    ListView_InsertColumn(Lines, c, &column);
  }
  SetAccessibleName(Lines, L"Артикули и отстъпки на сторно бележката");
  ShowWindow(Lines, SW_HIDE);

  customer_ = MakeLabel(L"Получател", fPlain, CLR_INVALID);
  total_ = MakeLabel(L"Обща сума", fBold, CLR_INVALID);
  leva_ = MakeLabel(L"Суми в лева", fPlain, CLR_INVALID);
  payments_ = MakeLabel(L"Плащания, върнати в брой", fPlain, kNoticeColour);
  payBack_ = MakeLabel(L"За връщане в брой", fPayBack, CLR_INVALID);
}

void TPreviewPane::MakeFonts() {
  fonts_[fPlain] = TFont(MakeUiFont(parent_));
  fonts_[fBold] = TFont(MakeUiFont(parent_, 1.0, true));
  fonts_[fTitle] = TFont(MakeUiFont(parent_, 1.1, true));
  fonts_[fPayBack] = TFont(MakeUiFont(parent_, 1.8, true));
  fonts_[fList] = TFont(MakeUiFont(parent_));
  // On a rescale the existing controls receive the new handles. On the first call from Create
  // nothing exists yet, and the null checks skip everything.
  for (TLabel* label : {&title_, &refusal_, &notice_, &earlier_, &customer_, &total_, &leva_,
                        &payments_, &payBack_})
    if (label->Hwnd) SetFont(label->Hwnd, fonts_[label->Font].Get());
  if (ChoiceHint) SetFont(ChoiceHint, fonts_[fPlain].Get());
  if (Articles.Handle()) SetFont(Articles.Handle(), fonts_[fList].Get());
  if (Lines) SetFont(Lines, fonts_[fList].Get());
}

TPreviewPane::TLabel TPreviewPane::MakeLabel(const std::wstring& caption, int font,
                                             COLORREF colour) {
  TLabel label;
  // The text starts empty and the control hidden until SetText fills and shows it. SS_NOPREFIX
  // keeps any & in a figure literal.
  label.Hwnd = MakeControl(parent_, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX, nextId_++);
  label.Caption = caption;
  label.Font = font;
  label.Colour = colour;
  SetFont(label.Hwnd, fonts_[font].Get());
  SetAccessibleName(label.Hwnd, caption);
  ShowWindow(label.Hwnd, SW_HIDE);
  return label;
}

void TPreviewPane::SetText(TLabel& label, const std::string& cp1251) {
  const std::wstring text = MultiLine(cp1251);
  SetWindowTextW(label.Hwnd, text.c_str());
  // A screen reader reads the name first and may stop there: it says what the figure is and the
  // figure itself. A text that begins with its caption already is named by itself.
  const std::wstring value = OneLine(text);
  std::wstring name = label.Caption;
  // rfind at position 0 is a prefix test. A value that already starts with the caption becomes the
  // name as it is; any other value is appended after the caption, as in "Обща сума: 12.50". An
  // empty value leaves the caption alone.
  if (value.rfind(label.Caption, 0) == 0)
    name = value;
  else if (!value.empty())
    name = label.Caption + L": " + value;
  SetAccessibleName(label.Hwnd, name);
  SetAccessibleDescription(label.Hwnd, text);
  // Visibility follows the raw input: an empty string hides the label and also keeps it out of
  // Layout.
  label.Shown = !cp1251.empty();
  ShowWindow(label.Hwnd, label.Shown ? SW_SHOWNA : SW_HIDE);
}

void TPreviewPane::Show(const TRefundPreview& preview) {
  SetText(title_, preview.Title);
  SetText(refusal_, preview.Refusal);
  SetText(notice_, preview.Notice);
  SetText(total_, preview.Total);
  SetText(payBack_, preview.PayBack);
  SetText(leva_, preview.Leva);
  SetText(customer_, preview.Customer);
  SetText(payments_, preview.Payments);
  SetText(earlier_, preview.Earlier);
  ShowLines(preview);
  Articles.Show(preview.Articles);
  ShowWindow(Articles.Handle(), preview.Articles.empty() ? SW_HIDE : SW_SHOWNA);
  choosable_ = false;
  // The hint shows only if at least one article has a positive LeftMilli.
  for (const TPreviewArticle& a : preview.Articles) choosable_ = choosable_ || a.LeftMilli > 0;
  ShowWindow(ChoiceHint, choosable_ ? SW_SHOWNA : SW_HIDE);
  RECT area{};
  GetClientRect(parent_, &area);
  // The parent lays the pane out again with the new heights (a WM_SIZE of the same size).
  SendMessageW(parent_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(area.right, area.bottom));
}

void TPreviewPane::ShowLines(const TRefundPreview& preview) {
  // Rows are rebuilt from scratch, and levaColumn_ records whether any line carries a leva amount.
  ListView_DeleteAllItems(Lines);
  levaColumn_ = false;
  int row = 0;
  for (const TPreviewLine& line : preview.Lines) {
    const std::wstring cells[] = {Wide(line.Text), Wide(line.Detail), Wide(line.Amount),
                                  Wide(line.Leva)};
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<wchar_t*>(cells[0].c_str());
    ListView_InsertItem(Lines, &item);
    for (int c = 1; c < 4; ++c)
      ListView_SetItemText(Lines, row, c, const_cast<wchar_t*>(cells[c].c_str()));
    levaColumn_ = levaColumn_ || !line.Leva.empty();
    ++row;
  }
  // With no leva amount in any line, the column is hidden at zero width; otherwise it gets 90
  // scaled pixels again.
  ListView_SetColumnWidth(Lines, kLevaColumn, levaColumn_ ? Scaled(parent_, 90) : 0);
  FitListColumns(Lines);
  ShowWindow(Lines, preview.Lines.empty() ? SW_HIDE : SW_SHOWNA);
}

// The height of the control's current text wrapped to `width` in the given font, measured against
// the parent.
int TPreviewPane::Height(HWND control, HFONT font, int width) const {
  return MeasureText(parent_, font, WindowText(control), width).cy;
}

void TPreviewPane::Layout(const RECT& area) {
  const int width = std::max(0, static_cast<int>(area.right - area.left));
  const int gap = Scaled(parent_, kGap);
  struct TPlaced {
    HWND Hwnd;
    int Height;  // 0: a list, sharing what is left
  };
  std::vector<TPlaced> column;
  const auto label = [&](const TLabel& l) {
    // A hidden label takes neither room nor a gap.
    if (l.Shown) column.push_back({l.Hwnd, Height(l.Hwnd, fonts_[l.Font].Get(), width)});
  };
  label(title_);
  label(refusal_);
  label(notice_);
  label(earlier_);
  if (choosable_) column.push_back({ChoiceHint, Height(ChoiceHint, fonts_[fPlain].Get(), width)});
  const bool articles = Shown(Articles.Handle());
  const bool lines = Shown(Lines);
  // A list is placed with height 0 as a marker; its real height is worked out once the fixed items
  // are summed.
  if (articles) column.push_back({Articles.Handle(), 0});
  if (lines) column.push_back({Lines, 0});
  label(customer_);
  label(total_);
  label(leva_);
  label(payments_);
  label(payBack_);

  // Each fixed item costs its height plus one gap; each list costs one gap on top of its share.
  int fixed = 0, lists = 0;
  for (const TPlaced& p : column) {
    if (p.Height)
      fixed += p.Height + gap;
    else
      ++lists;
  }
  // At 96 dpi, with an area 500 high, fixed items of 300 and two lists: room = 500 - 300 - 2*4 =
  // 192, so each list gets 96. A share below 60 scaled pixels is raised to 60, and the column then
  // runs past the area's bottom.
  const int room = std::max(0, static_cast<int>(area.bottom - area.top) - fixed - lists * gap);
  const int listHeight = lists ? std::max(Scaled(parent_, 60), room / lists) : 0;
  int top = area.top;
  for (const TPlaced& p : column) {
    const int height = p.Height ? p.Height : listHeight;
    MoveWindow(p.Hwnd, area.left, top, width, height, TRUE);
    top += height + gap;
  }
  if (articles) Articles.FitColumns();
  // Runs after MoveWindow, so the client rectangle is the new one. The first column takes what the
  // other three leave, but never less than 120 scaled pixels.
  if (lines) {
    RECT client{};
    GetClientRect(Lines, &client);
    int others = 0;
    for (int c = 1; c < 4; ++c) others += ListView_GetColumnWidth(Lines, c);
    ListView_SetColumnWidth(
        Lines, 0, std::max(Scaled(parent_, 120), static_cast<int>(client.right) - others));
  }
}

// Matches the handle against the nine labels. A label whose colour is CLR_INVALID keeps the
// default colour and returns false, just as a foreign control does.
bool TPreviewPane::LabelColour(HWND control, COLORREF& colour) const {
  for (const TLabel* label : {&title_, &refusal_, &notice_, &earlier_, &customer_, &total_, &leva_,
                              &payments_, &payBack_})
    if (label->Hwnd == control) {
      colour = label->Colour;
      return colour != CLR_INVALID;
    }
  return false;
}

// Returns the hint and the two lists; the labels are not included.
std::vector<HWND> TPreviewPane::Controls() const {
  return {ChoiceHint, Articles.Handle(), Lines};
}
