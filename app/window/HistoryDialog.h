#pragma once

#include <QDialog>
#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

#include "refund/HistoryList.h"

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The register's list of refunds for the operator and for the manager closing the day. A day
// choice (today at first, or all days) narrows the rows to one day and shows what that day's
// closed refunds paid back per reason and currency; a field narrows them to the receipt numbers
// beginning with what is typed. The columns sort by value on a click on their heading.
// "Запис..." saves the rows shown, in the order shown, as a CSV file. Enter (or a double click)
// on a row closes the list and gives that row's receipt number; Escape, "Затвори" or the close
// box give 0.
class THistoryDialog : public QDialog {
 public:
  THistoryDialog(QWidget* parent, const THistoryList& list);

  // The receipt number of the row chosen, 0 when none was.
  int Chosen() const { return chosen_; }

  // The indexes into the list of the rows shown, top to bottom.
  std::vector<std::size_t> ShownRows() const;

  // Writes the rows shown as CSV to `path`; a failure is logged and shown to the operator, and
  // leaves no half-written file. True when written.
  bool SaveTo(const QString& path);

  QComboBox* Day = nullptr;
  QLineEdit* Filter = nullptr;
  QTableWidget* Table = nullptr;
  QLabel* TotalLabel = nullptr;
  QLabel* EmptyLabel = nullptr;
  QLabel* SavedLabel = nullptr;
  QPushButton* SaveButton = nullptr;
  QPushButton* CloseButton = nullptr;
  // Asks where to save ("" when the operator cancels): the file dialog, replaceable in tests.
  std::function<QString()> AskFileName;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ApplyFilter();
  void Choose(int row);
  QString AskFileNameInDialog();
  // The day chosen, "" for all days.
  std::string ChosenDay() const;
  // The first row the filter shows, -1 when none.
  int FirstShownRow() const;
  // The index into the list of the table's row.
  std::size_t ListIndex(int row) const;

  THistoryList list_;
  int chosen_ = 0;
};

// Shows the list modally; the receipt number chosen, 0 when none.
int ShowHistoryDialog(QWidget* parent, const THistoryList& list);
