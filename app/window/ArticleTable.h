#pragma once

#include <QTableWidget>
#include <functional>
#include <vector>

#include "refund/RefundItem.h"
#include "refund/RefundPreview.h"

// The receipt's articles in the preview, for choosing what to refund: each with a tick and the
// quantity to refund, beside what was sold and what is left. By keyboard: the arrows move between
// articles, Space ticks or unticks, typing a number edits the quantity (Enter accepts, Escape
// restores); a quantity accepted ticks its article. Articles with nothing left are disabled. It
// decides nothing itself: each change hands the whole choice to OnChosen, and what the form then
// shows (Show) is what stands.
class TArticleTable : public QTableWidget {
 public:
  enum TColumn { colNumber, colName, colSold, colLeft, colChosen };

  explicit TArticleTable(QWidget* parent);

  // The articles as the form computed them; the same articles again are updated where they stand,
  // so the operator's place in the table is kept.
  void Show(const std::vector<TPreviewArticle>& articles);
  // The ticked articles with the quantities shown (0 for a quantity that is no number).
  std::vector<TRefundItem> Chosen() const;
  bool Ticked(int row) const;
  // As the operator does it: a disabled article stays as it is.
  void SetTicked(int row, bool ticked);

  // Called once the operator's changes have settled (from the event loop, never from inside a
  // change of the table).
  std::function<void(std::vector<TRefundItem>)> OnChosen;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool SameArticles(const std::vector<TPreviewArticle>& articles) const;
  void Fill(int row, const TPreviewArticle& article);
  void Changed(QTableWidgetItem* item);

  bool pending_ = false;  // a hand-over to OnChosen is queued
};
