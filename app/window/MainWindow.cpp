#include "app/window/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "app/window/FocusFrame.h"
#include "app/window/LatinShortcuts.h"
#include "app/window/PortCombo.h"
#include "app/window/PreviewPane.h"
#include "app/window/RecieptNoEdit.h"

namespace {

QFont Bold(QFont font) {
  font.setBold(true);
  return font;
}

// "Търси" and "Тест": buttons that look like buttons and show the focus, so the operator sees
// where Space will act.
QPushButton* ActionButton(const QString& caption, const char* name, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setAccessibleName(caption);
  return button;
}

QLabel* Label(const QString& caption, const char* name, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->setAccessibleName(caption);
  return label;
}

// The receipt's columns line up only in a fixed-pitch font; the platform's choice of one is not
// always fixed-pitch (the offscreen platform gives a proportional font), so ask by name too.
QFont FixedPitchFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (QFontInfo(font).fixedPitch()) return font;
  font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono"),
                    QStringLiteral("Monospace")});
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  return font;
}

constexpr int kStatusWidths[3] = {180, 170, 140};
constexpr int kReceiptColumns = 36;  // the journal's receipt lines

}  // namespace

TStornoWindow::TStornoWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName("MainForm");
  setWindowTitle(QStringLiteral("Сторниране"));
  central_ = new QWidget(this);
  auto* layout = new QVBoxLayout(central_);
  layout->addWidget(BuildTopPanel());
  layout->addWidget(BuildReceiptArea(), 1);
  layout->addWidget(BuildButtonRow());
  // On a small screen, or a large scale, the controls may need more room than the screen has:
  // they scroll rather than fall off its edge.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("MainScroll");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(central_);
  setCentralWidget(scroll);
  BuildMenu();
  BuildShortcuts();
  BuildStatusBar();
  // Alt with a Latin key, as a cashier who types digits in the Latin layout presses it.
  new TLatinShortcuts(this);
  resize(860, 560);
  FitToScreen();
  eRecieptNo->setFocus();
}

QRect TStornoWindow::AvailableArea() const {
  const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
  return shown ? shown->availableGeometry() : QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

QSize TStornoWindow::UsableMinimum() const {
  // All of the controls at once: the panel's own minimum under the menu, above the status bar.
  const QSize content = central_->minimumSizeHint();
  const int chrome = menuBar()->sizeHint().height() + statusBar()->sizeHint().height();
  return QSize(std::max(content.width(), statusBar()->minimumSizeHint().width()),
               content.height() + chrome);
}

void TStornoWindow::FitToScreen() {
  // The window frame around the client area, once the platform has one.
  const QSize frame = frameGeometry().size() - geometry().size();
  const QSize room = AvailableArea().size() - frame;
  setMinimumSize(UsableMinimum().boundedTo(room));
  if (!isMaximized() && !isFullScreen()) resize(size().boundedTo(room));
}

QWidget* TStornoWindow::BuildTopPanel() {
  auto* panel = new QWidget(this);
  auto* rows = new QVBoxLayout(panel);
  rows->setContentsMargins(0, 0, 0, 0);
  auto* heading = Label(QStringLiteral("Свободно сторниране на касови бележки"), "lHeading", panel);
  heading->setFont(Bold(heading->font()));
  rows->addWidget(heading);

  auto* row = new QHBoxLayout;
  auto* prompt = Label(QStringLiteral("Въведете номер на касова бележка:"), "lPrompt", panel);
  eRecieptNo = new TRecieptNoEdit(panel);
  eRecieptNo->setObjectName("eRecieptNo");
  eRecieptNo->setFont(Bold(eRecieptNo->font()));
  eRecieptNo->setAccessibleName(prompt->text());
  prompt->setBuddy(eRecieptNo);
  btnSearch = ActionButton(QStringLiteral("Търси"), "btnSearch", panel);
  auto* portLabel = Label(QStringLiteral("Фиск.устройство:"), "lPort", panel);
  PortCombo = new TPortCombo(panel);
  PortCombo->setObjectName("PortCombo");
  PortCombo->setEditable(false);
  PortCombo->setFont(Bold(PortCombo->font()));
  PortCombo->setMinimumContentsLength(8);
  PortCombo->setAccessibleName(QString(portLabel->text()).remove(':'));
  portLabel->setBuddy(PortCombo);
  btnTestPrn = ActionButton(QStringLiteral("Тест"), "btnTestPrn", panel);
  // The field is as wide as a receipt number; what the window gains goes to the panes below.
  row->addWidget(prompt);
  row->addWidget(eRecieptNo);
  row->addWidget(btnSearch);
  row->addSpacing(16);
  row->addWidget(portLabel);
  row->addWidget(PortCombo);
  row->addWidget(btnTestPrn);
  row->addStretch(1);
  rows->addLayout(row);
  return panel;
}

QWidget* TStornoWindow::BuildReceiptArea() {
  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName("Splitter1");
  Splitter1->setChildrenCollapsible(false);
  MemoReciept = new QPlainTextEdit(Splitter1);
  MemoReciept->setObjectName("MemoReciept");
  MemoReciept->setReadOnly(true);
  MemoReciept->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoReciept->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoReciept->setFont(Bold(FixedPitchFont()));
  MemoReciept->setAccessibleName(QStringLiteral("Съдържание на касова бележка"));
  ShowFocusFrame(MemoReciept);
  Preview = new TPreviewPane(Splitter1);
  Splitter1->addWidget(MemoReciept);
  Splitter1->addWidget(Preview);
  // The receipt is text of a fixed width: its pane starts as wide as a receipt line and keeps the
  // width the operator gives it, while the preview takes what the window gains or loses.
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  const int receiptWidth =
      QFontMetrics(MemoReciept->font()).horizontalAdvance(QString(kReceiptColumns, 'W')) +
      MemoReciept->verticalScrollBar()->sizeHint().width() + 2 * MemoReciept->frameWidth() + 12;
  Splitter1->setSizes({receiptWidth, 420});
  Splitter1->handle(1)->setAccessibleName(
      QStringLiteral("Граница между касовата бележка и прегледа"));
  return Splitter1;
}

QWidget* TStornoWindow::BuildButtonRow() {
  auto* panel = new QWidget(this);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  OKbtn = new QPushButton(QStringLiteral("&Сторниране"), panel);
  OKbtn->setObjectName("OKbtn");
  OKbtn->setAccessibleName(QStringLiteral("Сторниране"));
  OKbtn->setEnabled(false);
  Cancelbtn = new QPushButton(QStringLiteral("&Затвори"), panel);
  Cancelbtn->setObjectName("Cancelbtn");
  Cancelbtn->setAccessibleName(QStringLiteral("Затвори"));
  row->addStretch(1);
  row->addWidget(OKbtn);
  row->addWidget(Cancelbtn);
  return panel;
}

void TStornoWindow::BuildMenu() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
  file->setObjectName("FileMenu");
  HistoryItem = file->addAction(QStringLiteral("&История на сторнирането"));
  HistoryItem->setObjectName("HistoryItem");
  HistoryItem->setShortcut(QKeySequence(Qt::Key_F9));
  HistoryItem->setShortcutContext(Qt::WindowShortcut);
  RepeatItem = file->addAction(QStringLiteral("&Повторно сторниране..."));
  RepeatItem->setObjectName("RepeatItem");
  RepeatItem->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
  RepeatItem->setShortcutContext(Qt::WindowShortcut);
  RepeatItem->setEnabled(false);
  file->addSeparator();
  CloseItem = file->addAction(QStringLiteral("Затвори"));
  CloseItem->setObjectName("CloseItem");
}

void TStornoWindow::BuildShortcuts() {
  GoToNumber = new QAction(QStringLiteral("Номер на касова бележка"), this);
  GoToNumber->setObjectName("GoToNumber");
  GoToNumber->setShortcuts({QKeySequence(Qt::Key_F2), QKeySequence(Qt::CTRL | Qt::Key_L)});
  GoToNumber->setShortcutContext(Qt::WindowShortcut);
  addAction(GoToNumber);
  connect(GoToNumber, &QAction::triggered, eRecieptNo, [this] {
    if (eRecieptNo->isEnabled()) eRecieptNo->TakeFocus();
  });
}

void TStornoWindow::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("sBar");
  bar->setSizeGripEnabled(true);
  for (int k = 0; k < 3; ++k) {
    StatusPanels[k] = new QLabel(bar);
    StatusPanels[k]->setObjectName(QStringLiteral("sBarPanel%1").arg(k + 1));
    // The third panel shows what the printer calls itself: its bytes are text, never markup.
    StatusPanels[k]->setTextFormat(Qt::PlainText);
    StatusPanels[k]->setFixedWidth(kStatusWidths[k]);
    StatusPanels[k]->setFrameShape(QFrame::StyledPanel);
    StatusPanels[k]->setFrameShadow(QFrame::Sunken);
    bar->addWidget(StatusPanels[k]);
  }
  StatusNote = new QLabel(bar);
  StatusNote->setObjectName("sBarNote");
  StatusNote->setTextFormat(Qt::PlainText);
  bar->addWidget(StatusNote, 1);
  connect(eRecieptNo, &QLineEdit::inputRejected, StatusNote, [this] {
    StatusNote->setText(QStringLiteral("Номерът съдържа само цифри"));
    StatusNote->setAccessibleName(StatusNote->text());
  });
  connect(eRecieptNo, &QLineEdit::textEdited, StatusNote, [this] {
    StatusNote->clear();
    StatusNote->setAccessibleName({});
  });
}

void TStornoWindow::SetInputEnabled(bool enabled) {
  central_->setEnabled(enabled);
  menuBar()->setEnabled(enabled);
  HistoryItem->setEnabled(enabled);
  RepeatItem->setEnabled(enabled && repeatAllowed_);
}

void TStornoWindow::SetRepeatAllowed(bool allowed) {
  repeatAllowed_ = allowed;
  RepeatItem->setEnabled(allowed && InputEnabled());
}

bool TStornoWindow::InputEnabled() const {
  return central_->isEnabled();
}

void TStornoWindow::showEvent(QShowEvent* event) {
  FitToScreen();
  if (QWindow* handle = windowHandle(); handle && !screenWatched_) {
    // Moved to another screen, or the screen's scale changed: the minimum follows it.
    screenWatched_ = true;
    connect(handle, &QWindow::screenChanged, this, [this] { FitToScreen(); });
  }
  QMainWindow::showEvent(event);
  if (!firstShow_) return;
  firstShow_ = false;
  if (OnFirstShow) OnFirstShow();
}

void TStornoWindow::closeEvent(QCloseEvent* event) {
  if (OnCloseQuery && !OnCloseQuery()) {
    event->ignore();
    return;
  }
  event->accept();
}
