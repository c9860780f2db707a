#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "refund/RefundItem.h"
#include "refund/RefundPreview.h"

// The receipt's articles in the preview, for choosing what to refund: a list view with a check
// box and the quantity to refund for each, beside what was sold and what is left. By keyboard:
// the arrows move between articles, Space ticks or unticks, a digit opens the quantity for
// editing (Enter accepts, Escape restores; F2 or a double click opens it as it stands); a
// quantity accepted ticks its article, and ticking one with no quantity takes all that is left.
// An article with nothing left has no check box and is greyed. It decides nothing itself: each
// change hands the whole choice to OnChosen once the changes have settled, and what the form then
// shows (Show) is what stands.
class TArticleList {
 public:
  enum TColumn { colNumber, colName, colSold, colLeft, colChosen, colCount };

  HWND Create(HWND parent, int id, HFONT font);
  HWND Handle() const { return hwnd_; }

  // The articles as the form computed them; the same articles again are updated where they stand,
  // so the operator's place in the list is kept.
  void Show(const std::vector<TPreviewArticle>& articles);
  // The ticked articles with the quantities shown (0 for a quantity that is no number).
  std::vector<TRefundItem> Chosen() const;
  bool Ticked(int row) const;
  // As the operator does it: an article with nothing left stays as it is.
  void SetTicked(int row, bool ticked);
  // The quantity editor on the current row, starting with `typed` (empty: the quantity shown,
  // selected).
  void EditQuantity(const std::wstring& typed);
  bool Editing() const { return editor_ != nullptr; }
  // Widens the article's name into the list's width.
  void FitColumns();

  // The parent's WM_NOTIFY from this list; true when handled, with the result to give.
  bool OnNotify(const NMHDR* header, LRESULT& result);
  // The parent's kChosenMessage: hands the settled choice over.
  void Settle();

  std::function<void(std::vector<TRefundItem>)> OnChosen;

 private:
  struct TRow {
    int32_t Number = 0;
    int64_t LeftMilli = 0;
    bool Ticked = false;
    std::wstring Quantity;
  };

  void Fill(int row, const TPreviewArticle& article);
  void SetCell(int row, int column, const std::wstring& text);
  void ShowTick(int row);
  void Changed();
  void CloseEditor(bool accept);
  static LRESULT CALLBACK ListProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR id, DWORD_PTR self);
  static LRESULT CALLBACK EditorProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR self);

  HWND hwnd_ = nullptr;
  HWND editor_ = nullptr;
  int editedRow_ = -1;
  std::vector<TRow> rows_;
  bool filling_ = false;  // the list is being filled by Show: no change is the operator's
  bool pending_ = false;  // a hand-over to OnChosen is queued
};
