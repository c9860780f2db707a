#pragma once

#include <QDialog>

#include "refund/HistoryList.h"

class QLineEdit;
class QTableWidget;

// The register's list of refunds, newest first, with a field that narrows it to the receipt
// numbers beginning with what is typed. Enter (or a double click) on a row closes the list and
// gives that row's receipt number; Escape or the close box give 0.
class THistoryDialog : public QDialog {
 public:
  THistoryDialog(QWidget* parent, const THistoryList& list);

  // The receipt number of the row chosen, 0 when none was.
  int Chosen() const { return chosen_; }
  QLineEdit* Filter = nullptr;
  QTableWidget* Table = nullptr;

 private:
  void ApplyFilter(const QString& digits);
  void Choose(int row);
  // The first row the filter shows, -1 when none.
  int FirstShownRow() const;

  std::vector<int> recieptNos_;
  int chosen_ = 0;
};

// Shows the list modally; the receipt number chosen, 0 when none.
int ShowHistoryDialog(QWidget* parent, const THistoryList& list);
