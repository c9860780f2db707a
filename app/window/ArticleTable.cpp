/*
 * Shows the preview's articles in a five-column table and turns the operator's ticks and
 * quantities into refund items. Show fills the rows from TPreviewArticle values and keeps the rows
 * when the same article numbers come again. Ticking, editing and Space all end in itemChanged,
 * which Changed gathers into one deferred OnChosen call carrying Chosen(). Each row's number cell
 * holds the tick and, in its UserRole, the article number; the left cell holds the left quantity
 * for SetTicked to copy.
 */
#include "app/window/ArticleTable.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTimer>

#include "app/window/QtText.h"
#include "app/windowlogic/QuantityText.h"
#include "refund/TextUtil.h"

namespace {

// The quantity cell's editor: only digits with up to three decimals can be typed; what cannot be
// read as a quantity is not taken (the cell keeps its quantity).
class TQuantityDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The validator accepts up to nine digits, an optional '.' or ',' with up to three more digits,
  // and blanks around them: "12,5" and " 3 " can be typed, but "1.2345" cannot get its fourth
  // decimal.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    auto* editor = new QLineEdit(parent);
    editor->setObjectName("QuantityEditor");
    editor->setAccessibleName(QStringLiteral("Количество за сторниране"));
    editor->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(R"(\s*\d{0,9}([.,]\d{0,3})?\s*)")), editor));
    return editor;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* edit = static_cast<QLineEdit*>(editor);
    edit->setText(index.data(Qt::EditRole).toString());
    edit->selectAll();  // the first key typed replaces the quantity
  }

  // A parsed quantity is written back in MilliText's form, the same form Fill shows; a text that
  // ParseQuantity rejects beeps and leaves the cell's quantity unchanged.
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    const auto quantity = ParseQuantity(static_cast<QLineEdit*>(editor)->text().toStdString());
    if (!quantity) {
      QApplication::beep();
      return;
    }
    model->setData(index, QString::fromStdString(MilliText(*quantity)), Qt::EditRole);
  }
};

QTableWidgetItem* Cell(const QString& text, bool right) {
  auto* item = new QTableWidgetItem(text);
  if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

bool IsQuantityKey(const QString& text) {
  return text.size() == 1 && (text[0].isDigit() || text[0] == '.' || text[0] == ',');
}

}  // namespace

// Editing opens on any key or a double click, but keyPressEvent lets only quantity keys reach it;
// Tab is left to move the focus out of the table.
TArticleTable::TArticleTable(QWidget* parent) : QTableWidget(0, 5, parent) {
  setObjectName("PreviewArticles");
  setAccessibleName(QStringLiteral("Артикули за сторниране"));
  setHorizontalHeaderLabels({QStringLiteral("No"), QStringLiteral("Артикул"),
                             QStringLiteral("Продадено"), QStringLiteral("Остава"),
                             QStringLiteral("Сторно")});
  verticalHeader()->hide();
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setTabKeyNavigation(false);
  setWordWrap(false);
  setItemDelegateForColumn(colChosen, new TQuantityDelegate(this));
  horizontalHeader()->setSectionResizeMode(colName, QHeaderView::Stretch);
  for (int c : {colNumber, colSold, colLeft, colChosen})
    horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  connect(this, &QTableWidget::itemChanged, this,
          [this](QTableWidgetItem* item) { Changed(item); });
  // Hidden until Show gets a non-empty list.
  hide();
}

void TArticleTable::Show(const std::vector<TPreviewArticle>& articles) {
  // Blocked so that refilling emits no itemChanged, and thus no OnChosen back to the form that
  // called Show.
  const QSignalBlocker quiet(this);
  if (!SameArticles(articles)) {
    // Emptying first drops every old item and the current cell, so a different list starts fresh.
    setRowCount(0);
    setRowCount(static_cast<int>(articles.size()));
  }
  for (std::size_t k = 0; k < articles.size(); ++k) Fill(static_cast<int>(k), articles[k]);
  // A new list starts on its first article that can be chosen.
  for (int row = 0; row < rowCount() && !currentItem(); ++row)
    if (item(row, colChosen)->flags() & Qt::ItemIsEnabled) setCurrentCell(row, colChosen);
  setVisible(!articles.empty());
}

// Compares only the count and the article numbers in order; changed texts or quantities still
// count as the same articles.
bool TArticleTable::SameArticles(const std::vector<TPreviewArticle>& articles) const {
  if (rowCount() != static_cast<int>(articles.size())) return false;
  for (int row = 0; row < rowCount(); ++row) {
    const QTableWidgetItem* number = item(row, colNumber);
    if (!number || number->data(Qt::UserRole).toInt() != articles[row].Number) return false;
  }
  return true;
}

void TArticleTable::Fill(int row, const TPreviewArticle& a) {
  // An article with nothing left gets no flags at all: its cells are disabled, unselectable,
  // uncheckable and not editable.
  const bool open = a.LeftMilli > 0;
  const Qt::ItemFlags shown = open ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  auto* number = Cell(QString::number(a.Number), true);
  number->setData(Qt::UserRole, a.Number);
  number->setFlags(open ? shown | Qt::ItemIsUserCheckable : shown);
  number->setCheckState(open && a.ChosenMilli > 0 ? Qt::Checked : Qt::Unchecked);
  setItem(row, colNumber, number);
  const std::pair<int, QString> texts[] = {
      {colName, FromCp(a.Text)},
      {colSold, QString::fromStdString(MilliText(a.SoldMilli))},
      {colLeft, QString::fromStdString(MilliText(a.LeftMilli))},
      // Unticked, nothing of it is refunded, and the column says so (ticking takes all left).
      {colChosen, QString::fromStdString(MilliText(a.ChosenMilli))}};
  for (const auto& [column, text] : texts) {
    auto* cell = Cell(text, column != colName);
    cell->setFlags(column == colChosen && open ? shown | Qt::ItemIsEditable : shown);
    setItem(row, column, cell);
  }
  // The left quantity is kept as a number for SetTicked, which copies it into the quantity cell.
  item(row, colLeft)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(a.LeftMilli));
}

bool TArticleTable::Ticked(int row) const {
  const QTableWidgetItem* number = item(row, colNumber);
  // Requires the enabled flag, so a disabled row never counts as ticked.
  return number && (number->flags() & Qt::ItemIsEnabled) && number->checkState() == Qt::Checked;
}

void TArticleTable::SetTicked(int row, bool ticked) {
  QTableWidgetItem* number = item(row, colNumber);
  if (!number || !(number->flags() & Qt::ItemIsUserCheckable)) return;
  QTableWidgetItem* quantity = item(row, colChosen);
  // Example: a row with LeftMilli 2500 and quantity text "0" gets MilliText(2500) as its quantity
  // when ticked. A positive quantity already there is kept, and unticking leaves the text as it
  // is.
  if (ticked && quantity && ParseQuantity(quantity->text().toStdString()).value_or(0) <= 0) {
    // Ticked with no quantity given: all that is left of it.
    const QSignalBlocker quiet(this);
    quantity->setText(
        QString::fromStdString(MilliText(item(row, colLeft)->data(Qt::UserRole).toLongLong())));
  }
  // Only this change emits itemChanged; the quantity text was set under a blocker.
  number->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

std::vector<TRefundItem> TArticleTable::Chosen() const {
  std::vector<TRefundItem> items;
  for (int row = 0; row < rowCount(); ++row) {
    if (!Ticked(row)) continue;
    // Text that does not parse counts as 0.
    const auto quantity = ParseQuantity(item(row, colChosen)->text().toStdString());
    items.push_back({item(row, colNumber)->data(Qt::UserRole).toInt(), quantity.value_or(0)});
  }
  return items;
}

void TArticleTable::Changed(QTableWidgetItem* changed) {
  // A quantity accepted means the operator wants that much of the article.
  if (changed->column() == colChosen && !Ticked(changed->row())) {
    // Blocked so that ticking here does not re-enter Changed.
    const QSignalBlocker quiet(this);
    SetTicked(changed->row(), true);
  }
  // Several itemChanged signals from one step, such as a quantity and then its tick, are gathered
  // into one OnChosen call, run from the event loop after the change.
  if (pending_) return;
  pending_ = true;
  QTimer::singleShot(0, this, [this] {
    pending_ = false;
    if (OnChosen) OnChosen(Chosen());
  });
}

void TArticleTable::keyPressEvent(QKeyEvent* event) {
  const int row = currentRow();
  // Keypad keys count as plain, so the numeric keypad types quantities.
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (state() != EditingState && row >= 0 && plain) {
    if (event->key() == Qt::Key_Space) {
      SetTicked(row, !Ticked(row));
      event->accept();
      return;
    }
    // A quantity key on another column moves to the quantity cell, and the base class then opens
    // its editor with that key.
    if (IsQuantityKey(event->text()) && currentColumn() != colChosen)
      setCurrentCell(row, colChosen);
    else if (!event->text().isEmpty() && event->text()[0].isPrint() &&
             !IsQuantityKey(event->text())) {
      event->ignore();  // no editor opens for a letter
      return;
    }
  }
  // Other keys, and all keys while a cell is being edited, get the table's usual handling.
  QTableWidget::keyPressEvent(event);
}
