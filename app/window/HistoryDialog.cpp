#include "app/window/HistoryDialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/window/QtText.h"
#include "base/StrResUnit.h"

THistoryDialog::THistoryDialog(QWidget* parent, const THistoryList& list)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("HistoryDialog");
  setWindowTitle(FromCp(msgRefundHistory));
  setAccessibleName(windowTitle());
  auto* column = new QVBoxLayout(this);

  auto* prompt = new QLabel(QStringLiteral("&Номер на касова бележка:"), this);
  Filter = new QLineEdit(this);
  Filter->setObjectName("HistoryFilter");
  Filter->setAccessibleName(QStringLiteral("Търсене по номер на касова бележка"));
  prompt->setBuddy(Filter);

  Table = new QTableWidget(0, static_cast<int>(list.Headings.size()), this);
  Table->setObjectName("HistoryTable");
  Table->setAccessibleName(FromCp(msgRefundHistory));
  QStringList headings;
  for (const std::string& heading : list.Headings) headings << FromCp(heading);
  Table->setHorizontalHeaderLabels(headings);
  Table->verticalHeader()->hide();
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->setSelectionMode(QAbstractItemView::SingleSelection);
  Table->setTabKeyNavigation(false);
  Table->horizontalHeader()->setStretchLastSection(true);
  for (const THistoryRow& row : list.Rows) {
    const int r = Table->rowCount();
    Table->insertRow(r);
    for (std::size_t c = 0; c < row.Cells.size(); ++c) {
      auto* item = new QTableWidgetItem(FromCp(row.Cells[c]));
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      Table->setItem(r, static_cast<int>(c), item);
    }
    recieptNos_.push_back(row.RecieptNo);
  }
  Table->resizeColumnsToContents();

  auto* empty = new QLabel(FromCp(list.Empty), this);
  empty->setObjectName("HistoryEmpty");
  empty->setVisible(list.Rows.empty());

  auto* keys = new QLabel(
      QStringLiteral("Enter: търсене на избраната бележка      Escape: затваряне"), this);
  keys->setObjectName("HistoryKeys");

  column->addWidget(prompt);
  column->addWidget(Filter);
  column->addWidget(Table, 1);
  column->addWidget(empty);
  column->addWidget(keys);

  connect(Filter, &QLineEdit::textChanged, this,
          [this](const QString& text) { ApplyFilter(text); });
  // Enter in the field takes the first row it shows; Enter or a double click on a row, that row.
  connect(Filter, &QLineEdit::returnPressed, this, [this] { Choose(FirstShownRow()); });
  connect(Table, &QTableWidget::activated, this,
          [this](const QModelIndex& index) { Choose(index.row()); });
  if (Table->rowCount() > 0) Table->setCurrentCell(0, 0);
  resize(720, 420);
  Table->setFocus();
}

void THistoryDialog::ApplyFilter(const QString& digits) {
  const QString wanted = digits.trimmed();
  for (int r = 0; r < Table->rowCount(); ++r) {
    const QString number = QString::number(recieptNos_[static_cast<std::size_t>(r)]);
    Table->setRowHidden(r, !number.startsWith(wanted));
  }
  const int first = FirstShownRow();
  if (first >= 0) Table->setCurrentCell(first, 0);
}

int THistoryDialog::FirstShownRow() const {
  for (int r = 0; r < Table->rowCount(); ++r) {
    if (!Table->isRowHidden(r)) return r;
  }
  return -1;
}

void THistoryDialog::Choose(int row) {
  if (row < 0 || row >= Table->rowCount() || Table->isRowHidden(row)) return;
  chosen_ = recieptNos_[static_cast<std::size_t>(row)];
  accept();
}

int ShowHistoryDialog(QWidget* parent, const THistoryList& list) {
  THistoryDialog dialog(parent, list);
  return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : 0;
}
