#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "app/win32/ArticleList.h"
#include "app/win32/WinCommon.h"
#include "refund/RefundPreview.h"

// The right-hand pane: the refund preview as TMainForm computed it, shown as it stands, with the
// receipt's articles to tick and their quantities to lower, and the lines the refund prints. Its
// controls are children of the main window (one keyboard order with the rest); every text is a
// native control named for a screen reader by its caption and its value ("За връщане в брой:
// 12.50 EUR"), not by the caption alone.
class TPreviewPane {
 public:
  // `firstId`: the pane's controls take ids from there on.
  void Create(HWND parent, int firstId);
  // The fonts at the window's scale (after a change of monitor or scale too).
  void MakeFonts();
  void Show(const TRefundPreview& preview);
  // Places the visible controls in `area`, top to bottom; the two lists share what is left.
  void Layout(const RECT& area);

  // The parent's WM_CTLCOLORSTATIC: the text colour of one of the pane's labels; false for
  // another control.
  bool LabelColour(HWND control, COLORREF& colour) const;
  // Every control, for turning the window's input off and on.
  std::vector<HWND> Controls() const;

  TArticleList Articles;
  HWND ChoiceHint = nullptr;  // "&Артикули за сторниране: ...": its letter goes to the articles
  HWND Lines = nullptr;  // what the refund receipt prints

 private:
  struct TLabel {
    HWND Hwnd = nullptr;
    std::wstring Caption;  // kept apart from the name that joins it to the value
    int Font = 0;          // index into fonts_
    COLORREF Colour = CLR_INVALID;
    bool Shown = false;
  };

  TLabel MakeLabel(const std::wstring& caption, int font, COLORREF colour);
  void SetText(TLabel& label, const std::string& cp1251);
  void ShowLines(const TRefundPreview& preview);
  int Height(HWND control, HFONT font, int width) const;

  HWND parent_ = nullptr;
  int nextId_ = 0;
  TFont fonts_[5];  // plain, bold, bold 1.1x, bold 1.8x, the lists'
  TLabel title_, refusal_, notice_, earlier_, customer_, total_, leva_, payments_, payBack_;
  bool choosable_ = false;
  bool levaColumn_ = false;
};
