/*
 * Builds the refund preview as one column of labels and two tables, and all of them stay hidden
 * until Show fills them. Show passes each text of a TRefundPreview to its label through SetText.
 * SetText rebuilds the label's accessible name from the caption kept in a dynamic property and
 * hides the label when its text is empty. ShowLines rebuilds the lines table row by row, and the
 * choice hint appears only when some article has quantity left.
 */
#include "app/window/PreviewPane.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/window/ArticleTable.h"
#include "app/window/FocusFrame.h"
#include "app/window/QtText.h"

namespace {

// The label's own caption, kept apart from the accessible name that joins it to the value.
constexpr char kCaption[] = "caption";

// Each text label starts hidden, plain-text, wrapping and selectable. Its caption is stored twice:
// as the accessible name, which SetText later overwrites, and as the kCaption property, which
// SetText reads back to rebuild that name.
QLabel* TextLabel(const char* name, const QString& accessibleName, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  label->setAccessibleName(accessibleName);
  label->setProperty(kCaption, accessibleName);
  label->hide();
  return label;
}

// The font is taken by value, so the widget keeps its font until setFont; a factor of 1.8 on a
// 10-point font gives 18 points.
QFont Scaled(QFont font, double factor, bool bold) {
  font.setPointSizeF(font.pointSizeF() * factor);
  font.setBold(bold);
  return font;
}

void SetText(QLabel* label, const std::string& cp1251) {
  label->setText(MessageText(cp1251));
  // A screen reader reads the name first and may stop there: it says what the figure is and
  // the figure itself ("За връщане в брой: 12.50 EUR"), not the caption alone. A text that
  // begins with its caption already is named by itself.
  const QString caption = label->property(kCaption).toString();
  // Newlines become spaces and runs of whitespace collapse, so a two-line text is read as one line
  // in the name.
  const QString value = QString(label->text()).replace('\n', ' ').simplified();
  QString name = caption;
  // An empty value keeps the bare caption as the name.
  if (value.startsWith(caption))
    name = value;
  else if (!value.isEmpty())
    name = caption + ": " + value;
  label->setAccessibleName(name);
  label->setAccessibleDescription(label->text());
  // Visibility follows the raw input, so a text of only whitespace still shows the label.
  label->setVisible(!cp1251.empty());
}

// Cells are selectable but not editable; right alignment is for the figure columns.
QTableWidgetItem* Cell(const std::string& cp1251, bool right) {
  auto* item = new QTableWidgetItem(FromCp(cp1251));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

}  // namespace

TPreviewPane::TPreviewPane(QWidget* parent) : QWidget(parent) {
  setObjectName("Preview");
  setAccessibleName(QStringLiteral("Преглед на сторно бележката"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 0, 0, 0);
  Title = TextLabel("PreviewTitle", QStringLiteral("Сторно бележка"), this);
  Title->setFont(Scaled(Title->font(), 1.1, true));
  Refusal = TextLabel("PreviewRefusal", QStringLiteral("Не може да бъде сторнирана"), this);
  Refusal->setFont(Scaled(Refusal->font(), 1.1, true));
  Refusal->setStyleSheet(QStringLiteral("color: #a00000;"));
  Notice = TextLabel("PreviewNotice", QStringLiteral("Внимание"), this);
  Notice->setFont(Scaled(Notice->font(), 1.0, true));
  Notice->setStyleSheet(QStringLiteral("color: #8a4b00;"));

  ChoiceHint = new QLabel(QStringLiteral("&Артикули за сторниране: интервалът слага или маха "
                                         "отметката, цифрите задават количеството"),
                          this);
  ChoiceHint->setObjectName("PreviewChoiceHint");
  ChoiceHint->setWordWrap(true);
  ChoiceHint->hide();
  Articles = new TArticleTable(this);
  ChoiceHint->setBuddy(Articles);

  Lines = new QTableWidget(0, 4, this);
  Lines->setObjectName("PreviewLines");
  Lines->setAccessibleName(QStringLiteral("Артикули и отстъпки на сторно бележката"));
  Lines->setHorizontalHeaderLabels({QStringLiteral("Артикул"), QStringLiteral("Количество x цена"),
                                    QStringLiteral("EUR"), QStringLiteral("Лева")});
  Lines->verticalHeader()->hide();
  Lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Lines->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Tab leaves the table instead of moving from cell to cell, so the keyboard goes on to the next
  // widget.
  Lines->setTabKeyNavigation(false);
  Lines->setWordWrap(false);
  // The article column takes the spare width, and the three figure columns fit their contents.
  Lines->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int c = 1; c < 4; ++c)
    Lines->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  ShowFocusFrame(Lines);
  ShowFocusFrame(Articles);
  Lines->hide();

  Total = TextLabel("PreviewTotal", QStringLiteral("Обща сума"), this);
  Total->setFont(Scaled(Total->font(), 1.0, true));
  PayBack = TextLabel("PreviewPayBack", QStringLiteral("За връщане в брой"), this);
  PayBack->setFont(Scaled(PayBack->font(), 1.8, true));
  Leva = TextLabel("PreviewLeva", QStringLiteral("Суми в лева"), this);
  Customer = TextLabel("PreviewCustomer", QStringLiteral("Получател"), this);
  Payments = TextLabel("PreviewPayments", QStringLiteral("Плащания, върнати в брой"), this);
  Payments->setStyleSheet(QStringLiteral("color: #8a4b00;"));
  Earlier = TextLabel("PreviewEarlier", QStringLiteral("Сторнирано досега"), this);

  column->addWidget(Title);
  column->addWidget(Refusal);
  column->addWidget(Notice);
  column->addWidget(Earlier);
  column->addWidget(ChoiceHint);
  // Articles and Lines get stretch 1 and share the leftover height, while the labels keep their
  // natural height.
  column->addWidget(Articles, 1);
  column->addWidget(Lines, 1);
  column->addWidget(Customer);
  column->addWidget(Total);
  column->addWidget(Leva);
  column->addWidget(Payments);
  column->addWidget(PayBack);
  column->addStretch(0);
}

// Every label is rewritten on each call, so a field that is empty in this preview hides what the
// last one showed.
void TPreviewPane::Show(const TRefundPreview& preview) {
  SetText(Title, preview.Title);
  SetText(Refusal, preview.Refusal);
  SetText(Notice, preview.Notice);
  SetText(Total, preview.Total);
  SetText(PayBack, preview.PayBack);
  SetText(Leva, preview.Leva);
  SetText(Customer, preview.Customer);
  SetText(Payments, preview.Payments);
  SetText(Earlier, preview.Earlier);
  ShowLines(preview);
  Articles->Show(preview.Articles);
  bool choosable = false;
  // With no articles, or none with LeftMilli above zero, the hint stays hidden.
  for (const TPreviewArticle& a : preview.Articles) choosable = choosable || a.LeftMilli > 0;
  ChoiceHint->setVisible(choosable);
}

void TPreviewPane::ShowLines(const TRefundPreview& preview) {
  // Setting the row count to zero deletes the previous preview's items, which the table owns.
  Lines->setRowCount(0);
  bool leva = false;
  for (const TPreviewLine& line : preview.Lines) {
    const int row = Lines->rowCount();
    Lines->insertRow(row);
    Lines->setItem(row, 0, Cell(line.Text, false));
    Lines->setItem(row, 1, Cell(line.Detail, true));
    Lines->setItem(row, 2, Cell(line.Amount, true));
    Lines->setItem(row, 3, Cell(line.Leva, true));
    leva = leva || !line.Leva.empty();
  }
  // The leva column shows only when at least one line has a leva amount.
  Lines->setColumnHidden(3, !leva);
  Lines->setVisible(!preview.Lines.empty());
}
