#include "app/window/HistoryDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/window/ChoiceDialog.h"
#include "app/window/FocusFrame.h"
#include "app/window/LatinShortcuts.h"
#include "app/window/PortCombo.h"
#include "app/window/QtText.h"
#include "base/FileLogger.h"
#include "base/StrResUnit.h"
#include "refund/HistoryCsv.h"
#include "refund/HistoryDay.h"

namespace {

// What a cell sorts by; numbers and amounts are numbers, the date its "YYYY-MM-DD HH:MM:SS".
constexpr int kSortRole = Qt::UserRole;
// The row's place in the list (0 = newest), in every cell: it finds the row's data after a sort
// and keeps equal values in the register's order.
constexpr int kIndexRole = Qt::UserRole + 1;

class THistoryItem : public QTableWidgetItem {
 public:
  using QTableWidgetItem::QTableWidgetItem;

  bool operator<(const QTableWidgetItem& other) const override {
    const QVariant a = data(kSortRole), b = other.data(kSortRole);
    if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
      if (a.toLongLong() != b.toLongLong()) return a.toLongLong() < b.toLongLong();
    } else if (const int order = QString::compare(a.toString(), b.toString()); order != 0) {
      return order < 0;
    }
    // The newer of two equal ones counts as the greater: descending keeps newest first.
    return data(kIndexRole).toInt() > other.data(kIndexRole).toInt();
  }
};

bool IsNumberColumn(std::size_t column) {
  return column == hcReceipt || column == hcRefundReceipt || column == hcCreditNote ||
         column == hcPaidBack;
}

QVariant SortValue(const THistoryRow& row, std::size_t column, const QString& text) {
  switch (column) {
    case hcDate:
      return FromCp(row.StartedAt);
    case hcReceipt:
      return QVariant::fromValue<qlonglong>(row.RecieptNo);
    case hcRefundReceipt:
      return QVariant::fromValue<qlonglong>(row.RefundReceiptNo);
    case hcCreditNote:
      return QVariant::fromValue<qlonglong>(row.CreditNoteNo);
    case hcPaidBack:
      return QVariant::fromValue<qlonglong>(row.PaidBackCents);
    default:
      return text;
  }
}

}  // namespace

THistoryDialog::THistoryDialog(QWidget* parent, const THistoryList& list)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), list_(list) {
  setObjectName("HistoryDialog");
  setWindowTitle(FromCp(msgRefundHistory));
  setAccessibleName(windowTitle());
  auto* column = new QVBoxLayout(this);

  auto* dayPrompt = new QLabel(QStringLiteral("&Ден:"), this);
  // Named like the port list, by its caption, with the day chosen as its value: the toolkit's own
  // combo box would give a screen reader the date alone.
  Day = new TPortCombo(this);
  Day->setObjectName("HistoryDay");
  Day->setAccessibleName(QStringLiteral("Ден"));
  dayPrompt->setBuddy(Day);
  Day->addItem(FromCp(DayChoiceText("", list_.Today)), QString());
  for (const std::string& day : HistoryDays(list_))
    Day->addItem(FromCp(DayChoiceText(day, list_.Today)), FromCp(day));
  // A manager opens the list to close the day: today comes first. Without a known today (a list
  // from elsewhere) all days show.
  Day->setCurrentIndex(list_.Today.empty() ? 0 : 1);

  auto* prompt = new QLabel(QStringLiteral("&Номер на касова бележка:"), this);
  Filter = new QLineEdit(this);
  Filter->setObjectName("HistoryFilter");
  Filter->setAccessibleName(QStringLiteral("Търсене по номер на касова бележка"));
  prompt->setBuddy(Filter);

  Table = new QTableWidget(0, static_cast<int>(list_.Headings.size()), this);
  Table->setObjectName("HistoryTable");
  Table->setAccessibleName(FromCp(msgRefundHistory));
  Table->setAccessibleDescription(
      QStringLiteral("Enter на ред търси бележката му отново; щракване върху заглавие подрежда"));
  QStringList headings;
  for (const std::string& heading : list_.Headings) headings << FromCp(heading);
  Table->setHorizontalHeaderLabels(headings);
  if (QTableWidgetItem* heading = Table->horizontalHeaderItem(hcPaidBack))
    heading->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Table->verticalHeader()->hide();
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->setSelectionMode(QAbstractItemView::SingleSelection);
  Table->setTabKeyNavigation(false);
  Table->horizontalHeader()->setStretchLastSection(true);
  ShowFocusFrame(Table);
  for (std::size_t i = 0; i < list_.Rows.size(); ++i) {
    const THistoryRow& row = list_.Rows[i];
    const int r = Table->rowCount();
    Table->insertRow(r);
    for (std::size_t c = 0; c < row.Cells.size(); ++c) {
      auto* item = new THistoryItem(FromCp(row.Cells[c]));
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      item->setData(kSortRole, SortValue(row, c, item->text()));
      item->setData(kIndexRole, static_cast<int>(i));
      if (IsNumberColumn(c)) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      Table->setItem(r, static_cast<int>(c), item);
    }
  }
  Table->resizeColumnsToContents();
  // Filled first, then sorted: rows inserted into a sorting table move while their cells come.
  Table->setSortingEnabled(true);
  Table->sortByColumn(hcDate, Qt::DescendingOrder);

  EmptyLabel = new QLabel(this);
  EmptyLabel->setObjectName("HistoryEmpty");

  TotalLabel = new QLabel(this);
  TotalLabel->setObjectName("HistoryTotal");
  TotalLabel->setWordWrap(true);
  TotalLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont bold = TotalLabel->font();
  bold.setBold(true);
  TotalLabel->setFont(bold);

  SavedLabel = new QLabel(this);
  SavedLabel->setObjectName("HistorySaved");
  SavedLabel->setAccessibleName(QStringLiteral("Запис"));
  SavedLabel->hide();

  auto* keys = new QLabel(
      QStringLiteral("Enter: търсене на избраната бележка    Alt+Д: ден    Alt+Н: номер    "
                     "Alt+З: запис    Escape: затваряне"),
      this);
  keys->setObjectName("HistoryKeys");
  keys->setAccessibleName(keys->text());
  keys->setWordWrap(true);

  SaveButton = new QPushButton(QStringLiteral("&Запис..."), this);
  SaveButton->setObjectName("HistorySave");
  SaveButton->setAccessibleName(QStringLiteral("Запис на показаните редове във файл CSV"));
  SaveButton->setAccessibleDescription(
      QStringLiteral("Alt+З; редовете, които списъкът показва, в реда, в който ги показва"));
  CloseButton = new QPushButton(QStringLiteral("Затвори"), this);
  CloseButton->setObjectName("HistoryClose");
  CloseButton->setAccessibleName(QStringLiteral("Затвори историята"));
  CloseButton->setAccessibleDescription(QStringLiteral("Escape"));
  // Enter in the field or on a row chooses a receipt; no button may take it as the default.
  for (QPushButton* button : {SaveButton, CloseButton}) button->setAutoDefault(false);

  auto* filters = new QHBoxLayout;
  filters->addWidget(dayPrompt);
  filters->addWidget(Day);
  filters->addSpacing(16);
  filters->addWidget(prompt);
  filters->addWidget(Filter, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(keys, 1);
  buttons->addWidget(SaveButton);
  buttons->addWidget(CloseButton);

  column->addLayout(filters);
  column->addWidget(Table, 1);
  column->addWidget(EmptyLabel);
  column->addWidget(TotalLabel);
  column->addWidget(SavedLabel);
  column->addLayout(buttons);

  AskFileName = [this] { return AskFileNameInDialog(); };
  new TLatinShortcuts(this);

  connect(Day, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });
  connect(Filter, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
  // Enter in the field takes the first row it shows; Enter or a double click on a row, that row.
  connect(Filter, &QLineEdit::returnPressed, this, [this] { Choose(FirstShownRow()); });
  connect(Table, &QTableWidget::activated, this,
          [this](const QModelIndex& index) { Choose(index.row()); });
  connect(SaveButton, &QPushButton::clicked, this, [this] {
    const QString path = AskFileName ? AskFileName() : QString();
    if (!path.isEmpty()) SaveTo(path);
  });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
  ApplyFilter();

  // Wide enough for every column, never wider or taller than the screen it opens on.
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  const QSize room = screen ? screen->availableGeometry().size() * 0.9 : QSize(960, 520);
  resize(qMin(960, room.width()), qMin(520, room.height()));
  Table->setFocus();
}

std::size_t THistoryDialog::ListIndex(int row) const {
  const QTableWidgetItem* item = Table->item(row, 0);
  return item ? static_cast<std::size_t>(item->data(kIndexRole).toInt()) : 0;
}

std::string THistoryDialog::ChosenDay() const {
  return ToCp(Day->currentData().toString());
}

void THistoryDialog::ApplyFilter() {
  const std::string day = ChosenDay();
  const QString wanted = Filter->text().trimmed();
  int shown = 0;
  for (int r = 0; r < Table->rowCount(); ++r) {
    const THistoryRow& row = list_.Rows[ListIndex(r)];
    const bool hidden =
        (!day.empty() && row.Day != day) || !QString::number(row.RecieptNo).startsWith(wanted);
    Table->setRowHidden(r, hidden);
    if (!hidden) ++shown;
  }
  const int first = FirstShownRow();
  if (first >= 0) Table->setCurrentCell(first, 0);

  // The day's total stands whatever number is typed: it is what the day paid back.
  const std::vector<std::size_t> ofDay = RowsOfDay(list_, day);
  TotalLabel->setText(FromCp(HistoryTotalsText(HistoryTotals(list_, ofDay), day)));
  TotalLabel->setAccessibleName(TotalLabel->text());

  if (list_.Rows.empty())
    EmptyLabel->setText(FromCp(list_.Empty));
  else if (ofDay.empty())
    EmptyLabel->setText(FromCp(NoRefundsOnDayText(day)));
  else
    EmptyLabel->setText(QString());
  EmptyLabel->setAccessibleName(EmptyLabel->text());
  EmptyLabel->setVisible(shown == 0 && !EmptyLabel->text().isEmpty());
}

int THistoryDialog::FirstShownRow() const {
  for (int r = 0; r < Table->rowCount(); ++r) {
    if (!Table->isRowHidden(r)) return r;
  }
  return -1;
}

std::vector<std::size_t> THistoryDialog::ShownRows() const {
  std::vector<std::size_t> rows;
  for (int r = 0; r < Table->rowCount(); ++r)
    if (!Table->isRowHidden(r)) rows.push_back(ListIndex(r));
  return rows;
}

void THistoryDialog::Choose(int row) {
  if (row < 0 || row >= Table->rowCount() || Table->isRowHidden(row)) return;
  chosen_ = list_.Rows[ListIndex(row)].RecieptNo;
  accept();
}

QString THistoryDialog::AskFileNameInDialog() {
  const std::string day = ChosenDay();
  const QString name =
      QStringLiteral("storno-%1.csv").arg(day.empty() ? QStringLiteral("history") : FromCp(day));
  QFileDialog dialog(this, QStringLiteral("Запис на историята като CSV"),
                     QDir::home().filePath(name), QStringLiteral("CSV (*.csv)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

bool THistoryDialog::SaveTo(const QString& path) {
  const std::vector<std::size_t> rows = ShownRows();
  const std::string csv = HistoryCsv(list_, rows);
  // Written beside the target and renamed over it: a failure leaves the old file, not half of it.
  QSaveFile file(path);
  bool written = false;
  if (file.open(QIODevice::WriteOnly)) {
    if (file.write(csv.data(), static_cast<qint64>(csv.size())) ==
        static_cast<qint64>(csv.size())) {
      written = file.commit();
    } else {
      file.cancelWriting();
    }
  }
  if (!written) {
    const QString reason = file.errorString();
    LogError("Refund history not saved to " + ToCp(path) + ": " + ToCp(reason));
    SavedLabel->hide();
    MessageDlgWithCaptions(this,
                           QStringLiteral("Историята не е записана във файла\n%1\n\n%2")
                               .arg(QDir::toNativeSeparators(path), reason),
                           TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, {});
    return false;
  }
  SavedLabel->setText(QStringLiteral("Записани редове: %1, във файла %2")
                          .arg(rows.size())
                          .arg(QDir::toNativeSeparators(path)));
  SavedLabel->setAccessibleName(SavedLabel->text());
  SavedLabel->show();
  return true;
}

void THistoryDialog::keyPressEvent(QKeyEvent* event) {
  // No button is the dialog's default (Enter chooses a row), so Enter on a button presses that
  // button and, anywhere else, presses none.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) button->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

int ShowHistoryDialog(QWidget* parent, const THistoryList& list) {
  THistoryDialog dialog(parent, list);
  return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : 0;
}
