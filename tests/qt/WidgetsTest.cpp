#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <filesystem>
#include <limits>
#include <vector>

#include "QtTestSupport.h"
#include "app/window/ArticleTable.h"
#include "app/window/ChoiceDialog.h"
#include "app/window/HistoryDialog.h"
#include "app/window/MainWindow.h"
#include "app/window/PreviewPane.h"
#include "app/window/QtText.h"
#include "app/window/Translations.h"
#include "app/window/WaitUnit.h"
#include "app/window/WindowStateQt.h"

namespace {

class Widgets : public ::testing::Test {
 protected:
  void SetUp() override { TestApp(); }
};

// ---- the main window ----

TEST_F(Widgets, MainWindowControlsAndTheirStateAtStart) {
  TStornoWindow w;
  EXPECT_EQ(w.windowTitle(), "Сторниране");
  const std::pair<const char*, const char*> captions[] = {
      {"lHeading", "Свободно сторниране на касови бележки"},
      {"lPrompt", "Въведете номер на касова бележка:"},
      {"lPort", "Фиск.устройство:"},
  };
  for (const auto& [name, caption] : captions) {
    auto* label = w.findChild<QLabel*>(name);
    ASSERT_NE(label, nullptr) << name;
    EXPECT_EQ(label->text(), QString(caption));
  }
  EXPECT_TRUE(w.findChild<QLabel*>("lHeading")->font().bold());

  EXPECT_EQ(w.btnSearch->text(), "Търси");
  EXPECT_EQ(w.btnTestPrn->text(), "Тест");
  // They look like buttons and take the focus like them.
  for (QPushButton* button : {w.btnSearch, w.btnTestPrn}) {
    EXPECT_FALSE(button->isFlat());
    EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
  }
  EXPECT_EQ(w.OKbtn->text(), "&Сторниране");
  EXPECT_EQ(w.Cancelbtn->text(), "&Затвори");
  EXPECT_FALSE(w.OKbtn->isEnabled());
  EXPECT_TRUE(w.Cancelbtn->isEnabled());

  EXPECT_TRUE(w.eRecieptNo->font().bold());
  EXPECT_FALSE(w.PortCombo->isEditable());
  EXPECT_TRUE(w.PortCombo->font().bold());

  EXPECT_TRUE(w.MemoReciept->isReadOnly());
  EXPECT_EQ(w.MemoReciept->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(w.MemoReciept->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(w.MemoReciept->font().bold());
  EXPECT_TRUE(QFontInfo(w.MemoReciept->font()).fixedPitch());
  ASSERT_EQ(w.Splitter1->count(), 2);
  EXPECT_EQ(w.Splitter1->widget(0), w.MemoReciept);
  EXPECT_EQ(w.Splitter1->widget(1), static_cast<QWidget*>(w.Preview));

  const QList<QAction*> menus = w.menuBar()->actions();
  ASSERT_EQ(menus.size(), 1);
  EXPECT_EQ(menus[0]->text(), "&Файл");
  const QList<QAction*> items = menus[0]->menu()->actions();
  ASSERT_EQ(items.size(), 4);  // the history, the repeat, a separator, the close
  EXPECT_EQ(items[0], w.HistoryItem);
  EXPECT_EQ(w.HistoryItem->shortcut(), QKeySequence(Qt::Key_F9));
  EXPECT_EQ(items[1], w.RepeatItem);
  EXPECT_EQ(w.RepeatItem->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
  EXPECT_FALSE(w.RepeatItem->isEnabled());  // until a receipt used up by its refunds is held
  EXPECT_EQ(items[3], w.CloseItem);
  EXPECT_EQ(w.CloseItem->text(), "Затвори");

  const int widths[] = {180, 170, 140};
  for (int k = 0; k < 3; ++k) EXPECT_EQ(w.StatusPanels[k]->width(), widths[k]);
  // A printer naming itself in markup shows the markup as it is, every character of it.
  const QString markup = "<b>FP</b> <img src=x>";
  w.StatusPanels[2]->setText(markup);
  EXPECT_GE(w.StatusPanels[2]->sizeHint().width(),
            w.StatusPanels[2]->fontMetrics().horizontalAdvance(markup));
}

// Whatever the screen and its scale, the window's minimum fits the screen's free area and every
// control is on it or reached by scrolling.
TEST_F(Widgets, MainWindowFitsTheScreenAndEveryControlCanBeReached) {
  TStornoWindow w;
  w.show();
  const QRect area = w.screen()->availableGeometry();
  EXPECT_LE(w.minimumWidth(), area.width());
  EXPECT_LE(w.minimumHeight(), area.height());
  EXPECT_LE(w.width(), area.width());
  EXPECT_LE(w.height(), area.height());
  // Where the screen has room, the minimum shows all controls without scrolling.
  if (w.UsableMinimum().width() <= area.width() && w.UsableMinimum().height() <= area.height()) {
    EXPECT_EQ(w.minimumSize(), w.UsableMinimum());
  }

  w.resize(w.minimumSize());
  auto* scroll = w.findChild<QScrollArea*>("MainScroll");
  ASSERT_NE(scroll, nullptr);
  for (QWidget* control : std::initializer_list<QWidget*>{w.eRecieptNo, w.btnSearch, w.PortCombo,
                                                          w.btnTestPrn, w.OKbtn, w.Cancelbtn}) {
    QApplication::processEvents();
    scroll->ensureWidgetVisible(control, 0, 0);
    const QRect shown(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
        << control->objectName().toStdString() << " at " << shown.x() << "," << shown.y() << " in "
        << scroll->viewport()->width() << "x" << scroll->viewport()->height();
  }
}

TEST_F(Widgets, WindowTakesNoInputWhileDisabledButClosesItsDialogsNormally) {
  TStornoWindow w;
  w.show();
  w.SetInputEnabled(false);
  EXPECT_FALSE(w.eRecieptNo->isEnabled());
  EXPECT_FALSE(w.btnSearch->isEnabled());
  EXPECT_FALSE(w.menuBar()->isEnabled());
  // A dialog parented to the window must still take the operator's answer.
  WhenModal([](QWidget* dialog) {
    EXPECT_TRUE(dialog->isEnabled());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dialog, &enter);
  });
  EXPECT_EQ(MessageDlgWithCaptions(&w, "?", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, {}),
            mrOk);
  w.SetInputEnabled(true);
  EXPECT_TRUE(w.eRecieptNo->isEnabled());
}

// ---- the window-state store on the real widgets ----

TEST_F(Widgets, WindowStateComesBackInAFreshWindow) {
  TWindowState saved;
  {
    TStornoWindow w;
    w.show();
    w.setGeometry(40, 50, 780, 540);  // inside the offscreen screen with its frame
    w.Splitter1->setSizes({300, 480});
    w.eRecieptNo->setText(" 77 ");
    SpinUntil([&] { return w.MemoReciept->width() == 300; }, 2000);
    saved = CaptureWindowState(w);
  }
  ASSERT_TRUE(saved.Placement);
  EXPECT_EQ(saved.Placement->NormPos, (TWindowRect{40, 50, 820, 590}));
  EXPECT_EQ(saved.MemoReciept_Width, 300);

  TStornoWindow again;
  ApplyWindowState(again, saved);
  again.show();
  SpinUntil([&] { return again.MemoReciept->width() == 300; }, 2000);
  EXPECT_EQ(again.geometry(), QRect(40, 50, 780, 540));
  EXPECT_EQ(again.MemoReciept->width(), 300);
  EXPECT_EQ(again.eRecieptNo->text(), " 77 ");  // the store trims when it writes
}

TEST_F(Widgets, WindowWithoutStoredPlacementIsCentred) {
  TStornoWindow w;
  TWindowState offScreen;
  offScreen.Placement = TWindowPlacement{};
  offScreen.Placement->NormPos = {-5000, -5000, -4000, -4500};
  for (const TWindowState& state : {TWindowState{}, offScreen}) {
    ApplyWindowState(w, state);
    const QRect area = w.screen()->availableGeometry();
    EXPECT_LE(std::abs(w.frameGeometry().center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(w.frameGeometry().center().y() - area.center().y()), 1);
  }
}

// A stored size that no longer fits (larger than the screen, or too small for the controls) is
// not restored: the window opens at its own size, centred, and the rest of its state comes back.
TEST_F(Widgets, WindowStoredLargerThanTheScreenOrTooSmallKeepsItsOwnSize) {
  const struct {
    const char* what;
    TWindowRect stored;
  } cases[] = {{"larger than the screen", {-20000, 10, 30000, 40000}},
               {"wider than the screen", {0, 0, 5000, 400}},
               {"too small for the controls", {30, 30, 130, 90}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TStornoWindow w;
    const QSize own = w.size();
    TWindowState state;
    state.Placement = TWindowPlacement{};
    state.Placement->NormPos = c.stored;
    state.MemoReciept_Width = std::numeric_limits<int>::max();
    state.eRecieptNo_Text = "1004";
    ApplyWindowState(w, state);
    const QRect area = w.screen()->availableGeometry();
    EXPECT_EQ(w.size(), own);
    EXPECT_TRUE(area.contains(w.geometry())) << w.width() << "x" << w.height();
    EXPECT_LE(w.Splitter1->sizes().value(0), w.screen()->availableVirtualGeometry().width());
    EXPECT_EQ(w.eRecieptNo->text(), "1004");
  }
}

// ---- the wait window ----

TEST_F(Widgets, WaitWindowLooksAsSpecifiedAndCannotBeClosedByTheOperator) {
  QWidget owner;
  TWaitWindow wait(&owner);
  wait.HideWait();  // without a ShowWait: nothing
  EXPECT_EQ(wait.Form(), nullptr);

  wait.ShowWait("");
  TWaitForm* form = wait.Form();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->size(), QSize(391, 77));
  EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(form->Message(), "Моля, изчакайте...");
  auto* label = form->findChild<QLabel*>("lMsg");
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->font().bold());
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 128));
  EXPECT_EQ(form->palette().color(QPalette::Window), QColor(240, 202, 166));
  EXPECT_EQ(form->PanGauge()->geometry(), QRect(0, 67, 391, 10));

  EXPECT_FALSE(form->close());  // Alt+F4 and the like
  EXPECT_TRUE(form->isVisible());

  wait.ShowWait("Чете...");
  EXPECT_EQ(wait.Form(), form);  // still the one window
  EXPECT_EQ(form->Message(), "Чете...");

  wait.HideWait();
  EXPECT_EQ(wait.Form(), nullptr);
  wait.HideWait();  // twice: nothing
}

TEST_F(Widgets, WaitBarPaintsFramesWhileTheMainThreadIsFree) {
  QWidget owner;
  TWaitWindow wait(&owner);
  wait.ShowWait("");
  TGaugeStrip* strip = wait.Form()->PanGauge();
  EXPECT_TRUE(SpinUntil([&] { return strip->FramesPainted() >= 5; }));
  // The frame painted is the strip's background with the green bar in it.
  const QImage shot = strip->grab().toImage();
  EXPECT_EQ(shot.pixelColor(0, 0), QColor(240, 202, 166));  // the bevel is never drawn on
  wait.HideWait();
}

TEST_F(Widgets, WaitWindowShownAndHiddenInQuickSuccessionLeavesNoThreadBehind) {
  QWidget owner;
  TWaitWindow wait(&owner);
  for (int k = 0; k < 30; ++k) {
    wait.ShowWait("");
    QApplication::processEvents();
    wait.HideWait();
  }
  QApplication::processEvents();  // frames posted by stopped threads land nowhere
  EXPECT_EQ(wait.Form(), nullptr);
}

// ---- the choice dialog ----

const std::vector<TMsgDlgBtn> kReasonButtons = {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo,
                                                TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel};
const QStringList kReasons = {"Опер.грешка", "Връщане", "Промяна дан.осн.", "Отказ"};

void PressKey(QWidget* dialog, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(dialog, &press);
}

void ClickButton(QWidget* dialog, int index) {
  dialog->findChildren<QPushButton*>().at(index)->click();
}

TEST_F(Widgets, ReasonDialogAnswers) {
  struct Case {
    const char* what;
    std::function<void(QWidget*)> act;
    int expected;
  };
  const Case cases[] = {
      {"Enter", [](QWidget* d) { PressKey(d, Qt::Key_Return); }, mrOk},
      {"Escape", [](QWidget* d) { PressKey(d, Qt::Key_Escape); }, mrCancel},
      {"close box", [](QWidget* d) { d->close(); }, mrCancel},
      {"first button", [](QWidget* d) { ClickButton(d, 0); }, mrYes},
      {"second button", [](QWidget* d) { ClickButton(d, 1); }, mrNo},
      {"third button", [](QWidget* d) { ClickButton(d, 2); }, mrOk},
      {"fourth button", [](QWidget* d) { ClickButton(d, 3); }, mrCancel},
  };
  for (const Case& c : cases) {
    WhenModal(c.act);
    EXPECT_EQ(MessageDlgWithCaptions(nullptr, "Изберете", TMsgDlgType::mtConfirmation,
                                     kReasonButtons, kReasons),
              c.expected)
        << c.what;
  }
}

TEST_F(Widgets, YesNoQuestionAnswersNoOnEscapeAndCancelOnTheCloseBox) {
  const std::vector<TMsgDlgBtn> yesNo = {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo};
  WhenModal([](QWidget* d) { PressKey(d, Qt::Key_Escape); });
  EXPECT_EQ(MessageDlgWithCaptions(nullptr, "?", TMsgDlgType::mtConfirmation, yesNo, {}), mrNo);
  WhenModal([](QWidget* d) { d->close(); });
  EXPECT_EQ(MessageDlgWithCaptions(nullptr, "?", TMsgDlgType::mtConfirmation, yesNo, {}), mrCancel);
  WhenModal([](QWidget* d) { PressKey(d, Qt::Key_Return); });
  EXPECT_EQ(MessageDlgWithCaptions(nullptr, "?", TMsgDlgType::mtConfirmation, yesNo, {}), mrYes);
}

TEST_F(Widgets, ReasonButtonsAreCaptionedInOrderAndSizedToTheLongestCaption) {
  TChoiceDialog dialog(nullptr, "Касова бележка No: \"12\"\nИзберете основание за сторниране?",
                       TMsgDlgType::mtConfirmation, kReasonButtons);
  ArrangeDialogButtons(dialog, dialog.Buttons(), kReasons);
  EXPECT_EQ(dialog.windowTitle(), "Потвърждение");
  EXPECT_FALSE(dialog.findChild<QLabel*>("Image")->pixmap().isNull());
  EXPECT_EQ(dialog.DefaultButton(), dialog.Buttons()[2]);

  const QFontMetrics metrics(dialog.font());
  const int w = metrics.horizontalAdvance("Промяна дан.осн.") + 14;
  const int h = metrics.height() + 14;
  const auto& buttons = dialog.Buttons();
  ASSERT_EQ(buttons.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(buttons[k]->text(), kReasons[k]);
    EXPECT_EQ(buttons[k]->size(), QSize(w, h));
    EXPECT_LE(0, buttons[k]->x());
    EXPECT_LE(buttons[k]->geometry().right(), dialog.width());
  }
  if (w > 150) {
    EXPECT_EQ(buttons[1]->x(), buttons[0]->x());
    EXPECT_EQ(buttons[1]->y(), buttons[0]->y() + h + 4);
  } else {
    EXPECT_EQ(buttons[1]->y(), buttons[0]->y());
    EXPECT_EQ(buttons[1]->x(), buttons[0]->x() + w + 4);
    // Centred: as much room on the left of the row as on its right, give or take the rounding.
    const int rightRoom = dialog.width() - buttons[3]->geometry().right() - 1;
    EXPECT_LE(std::abs(buttons[0]->x() - rightRoom), 8);
  }
}

// ---- the keyboard in the dialogs ----

void SendKey(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(to, &release);
}

// A key as the operator's keyboard delivers it: to the widget with the focus in the dialog.
void Key(QWidget* dialog, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
         const QString& text = {}) {
  QWidget* focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
  SendKey(focus, key, modifiers, text);
}

void Letter(QWidget* dialog, const QString& letter, Qt::KeyboardModifiers modifiers = {}) {
  Key(dialog, letter.toUpper().at(0).unicode(), modifiers, letter);
}

// A cashier who types digits in the Latin layout presses Alt+S for "&Сторниране" (Alt+С): the
// window's letters answer the Latin key of their sound, and the look-alike where it is free.
TEST_F(Widgets, AltShortcutsAnswerTheLatinLayoutToo) {
  TStornoWindow window;
  window.show();
  int refunds = 0;
  QObject::connect(window.OKbtn, &QPushButton::clicked, [&] { ++refunds; });
  const auto altKey = [&](int key, const QString& text) {
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.eRecieptNo;
    SendKey(focus, key, Qt::AltModifier, text);
  };
  window.eRecieptNo->setFocus();
  altKey(Qt::Key_S, "s");
  EXPECT_EQ(window.eRecieptNo->text(), "");  // no letter typed into the number
  EXPECT_EQ(refunds, 0);                     // the refund button is off: nothing pressed
  window.OKbtn->setEnabled(true);
  for (int key : {Qt::Key_S, Qt::Key_C}) {
    altKey(key, QString(QChar(key)).toLower());
    EXPECT_TRUE(SpinUntil([&] { return refunds == 1; }, 2000)) << key;
    refunds = 0;
  }
  EXPECT_EQ(window.eRecieptNo->text(), "");
}

TEST_F(Widgets, ReasonDialogEnterPressesTheFocusedButtonAndLettersPressTheirs) {
  struct Case {
    const char* what;
    std::function<void(QWidget*)> keys;
    int expected;
  };
  const auto tab = [](QWidget* d) { Key(d, Qt::Key_Tab); };
  const auto backtab = [](QWidget* d) { Key(d, Qt::Key_Backtab, Qt::ShiftModifier); };
  const auto enter = [](QWidget* d) { Key(d, Qt::Key_Return); };
  const Case cases[] = {
      {"Enter at the first focus", enter, mrOk},
      {"Tab, Enter", [&](QWidget* d) { tab(d), enter(d); }, mrCancel},
      {"Shift+Tab, Enter", [&](QWidget* d) { backtab(d), enter(d); }, mrNo},
      {"Shift+Tab twice, Enter", [&](QWidget* d) { backtab(d), backtab(d), enter(d); }, mrYes},
      {"keypad Enter", [](QWidget* d) { Key(d, Qt::Key_Enter, Qt::KeypadModifier); }, mrOk},
      {"О", [](QWidget* d) { Letter(d, "о"); }, mrYes},
      {"В", [](QWidget* d) { Letter(d, "в"); }, mrNo},
      {"П", [](QWidget* d) { Letter(d, "П", Qt::ShiftModifier); }, mrOk},
      {"Alt+В", [](QWidget* d) { Letter(d, "в", Qt::AltModifier); }, mrNo},
      // The Latin layout: the key of the same sound, or of the look-alike where it is free.
      {"V as В", [](QWidget* d) { Letter(d, "v"); }, mrNo},
      {"Alt+V as В", [](QWidget* d) { Letter(d, "v", Qt::AltModifier); }, mrNo},
      {"B as В", [](QWidget* d) { Letter(d, "b"); }, mrNo},
      {"P as П", [](QWidget* d) { Letter(d, "P", Qt::ShiftModifier); }, mrOk},
      {"o as О", [](QWidget* d) { Letter(d, "o"); }, mrYes},
      {"О with the focus on Отказ", [&](QWidget* d) { tab(d), Letter(d, "о"); }, mrYes},
      {"Escape with the focus on Връщане", [&](QWidget* d) { backtab(d), Key(d, Qt::Key_Escape); },
       mrCancel},
  };
  for (const Case& c : cases) {
    QStringList shown;
    QWidget* firstFocus = nullptr;
    QPushButton* third = nullptr;
    WhenModal([&](QWidget* d) {
      for (QPushButton* b : dynamic_cast<TChoiceDialog*>(d)->Buttons()) shown << b->text();
      third = dynamic_cast<TChoiceDialog*>(d)->Buttons()[2];
      firstFocus = d->focusWidget();
      c.keys(d);
    });
    EXPECT_EQ(MessageDlgWithCaptions(nullptr, "Изберете", TMsgDlgType::mtConfirmation,
                                     kReasonButtons, kReasons),
              c.expected)
        << c.what;
    EXPECT_EQ(firstFocus, third) << c.what;  // "Промяна дан.осн."
    // The shortcut letters are shown underlined; "Отказ" has none, О being taken.
    EXPECT_EQ(shown, QStringList({"&Опер.грешка", "&Връщане", "&Промяна дан.осн.", "Отказ"}))
        << c.what;
  }
}

TEST_F(Widgets, AQuestionWithNoAsItsDefaultAnswersNoOnEnter) {
  const std::vector<TMsgDlgBtn> yesNo = {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo};
  TChoiceOptions options;
  options.DefaultButton = TMsgDlgBtn::mbNo;
  QString focused;
  WhenModal([&](QWidget* d) {
    if (auto* button = qobject_cast<QPushButton*>(d->focusWidget())) focused = button->text();
    Key(d, Qt::Key_Return);
  });
  EXPECT_EQ(MessageDlgWithCaptions(nullptr, "?", TMsgDlgType::mtConfirmation, yesNo, {}, options),
            mrNo);
  EXPECT_EQ(focused, "&Не");
  WhenModal([](QWidget* d) { Letter(d, "д"); });  // the letter still answers Yes
  EXPECT_EQ(MessageDlgWithCaptions(nullptr, "?", TMsgDlgType::mtConfirmation, yesNo, {}, options),
            mrYes);
}

TEST_F(Widgets, MessageBoxesSpeakBulgarianWithOrWithoutQtsTranslations) {
  const QStringList captions = {"&Да", "&Не", "Добре", "Отказ"};
  const auto check = [&](const char* when) {
    TChoiceDialog dialog(nullptr, "?", TMsgDlgType::mtConfirmation, kReasonButtons);
    QStringList shown;
    for (QPushButton* b : dialog.Buttons()) shown << b->text();
    EXPECT_EQ(shown, captions) << when;
  };
  check("the program's own captions");
  if (InstallBulgarianTranslations(TestApp())) {
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Да");
    check("Qt's translations");
  }
  const std::pair<TMsgDlgType, const char*> titles[] = {
      {TMsgDlgType::mtError, "Грешка"},
      {TMsgDlgType::mtConfirmation, "Потвърждение"},
      {TMsgDlgType::mtInformation, "Информация"},
      {TMsgDlgType::mtWarning, "Внимание"},
  };
  for (const auto& [type, title] : titles) {
    TChoiceDialog dialog(nullptr, "?", type, {TMsgDlgBtn::mbOK});
    EXPECT_EQ(dialog.windowTitle(), QString(title));
  }
}

TEST_F(Widgets, TheReasonDialogShowsTheAmountPaidBack) {
  TChoiceOptions options;
  options.Detail = "За връщане в брой: 4.90 EUR";
  TChoiceDialog dialog(nullptr, "Изберете основание за сторниране?", TMsgDlgType::mtConfirmation,
                       kReasonButtons, options);
  auto* detail = dialog.findChild<QLabel*>("Detail");
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->text(), options.Detail);
  EXPECT_TRUE(detail->font().bold());
  const QRect message = dialog.findChild<QLabel*>("Message")->geometry();
  EXPECT_GT(detail->y(), message.bottom());  // under the question, above the buttons
  EXPECT_LT(detail->geometry().bottom(), dialog.Buttons()[0]->y());
  EXPECT_TRUE(dialog.accessibleDescription().contains(options.Detail));
}

// ---- the receipt-number field ----

TEST_F(Widgets, TheNumberFieldIsSelectedWhenItTakesTheFocusAndF2OrCtrlLBringIt) {
  TStornoWindow w;
  w.show();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(SpinUntil([&] { return w.isActiveWindow(); }, 2000));
  w.eRecieptNo->setText("1006");
  const std::pair<QKeySequence, const char*> keys[] = {
      {QKeySequence(Qt::Key_F2), "F2"}, {QKeySequence(Qt::CTRL | Qt::Key_L), "Ctrl+L"}};
  for (const auto& [sequence, name] : keys) {
    w.btnTestPrn->setFocus();
    ASSERT_TRUE(SpinUntil([&] { return w.btnTestPrn->hasFocus(); }, 2000)) << name;
    const QKeyCombination combination = sequence[0];
    SendKey(w.btnTestPrn, combination.key(), combination.keyboardModifiers());
    EXPECT_TRUE(w.eRecieptNo->hasFocus()) << name;
    EXPECT_EQ(w.eRecieptNo->selectedText(), "1006") << name;
  }
  // Typing replaces the number instead of joining it.
  for (const char* digit : {"1", "0", "0", "4"})
    SendKey(w.eRecieptNo, digit[0], Qt::NoModifier, digit);
  EXPECT_EQ(w.eRecieptNo->text(), "1004");
  // Tab into it selects it too.
  w.btnSearch->setFocus();
  w.eRecieptNo->deselect();
  w.eRecieptNo->setFocus(Qt::BacktabFocusReason);
  EXPECT_EQ(w.eRecieptNo->selectedText(), "1004");
}

TEST_F(Widgets, TheNumberFieldHoldsTenDigitsAndDoesNotGrowWithTheWindow) {
  TStornoWindow w;
  w.resize(800, 500);
  w.show();
  SpinUntil([&] { return w.eRecieptNo->width() > 0; }, 2000);
  const int digits = w.eRecieptNo->fontMetrics().horizontalAdvance("0000000000");
  EXPECT_GT(w.eRecieptNo->width(), digits);
  const int narrow = w.eRecieptNo->width();
  const int paneBefore = w.MemoReciept->width();
  w.resize(1400, 600);
  ASSERT_TRUE(SpinUntil([&] { return w.Preview->width() > 600; }, 2000));
  EXPECT_EQ(w.eRecieptNo->width(), narrow);
  EXPECT_EQ(w.MemoReciept->width(), paneBefore);  // the preview takes what the window gained
}

// ---- the preview pane and the history list ----

TEST_F(Widgets, ThePreviewShowsWhatItIsGivenAndNothingElse) {
  TPreviewPane pane(nullptr);
  TRefundPreview preview;
  preview.Title = "\xD1";  // "С" in cp1251
  preview.Lines = {{"A", "1.000 x 2.56", "2.56 \xC1", "5.00 \xEB\xE2"}};
  preview.PayBack = "X";
  pane.Show(preview);
  EXPECT_FALSE(pane.Title->isHidden());
  EXPECT_EQ(pane.Title->text(), "С");
  EXPECT_EQ(pane.Title->accessibleDescription(), "С");
  ASSERT_EQ(pane.Lines->rowCount(), 1);
  EXPECT_EQ(pane.Lines->item(0, 2)->text(), "2.56 Б");
  EXPECT_FALSE(pane.Lines->isColumnHidden(3));  // leva figures
  EXPECT_TRUE(pane.Refusal->isHidden());
  EXPECT_TRUE(pane.Leva->isHidden());
  EXPECT_GT(pane.PayBack->font().pointSizeF(), pane.Total->font().pointSizeF());

  pane.Show(TRefundPreview{});
  for (QWidget* part : std::initializer_list<QWidget*>{pane.Title, pane.Lines, pane.Total,
                                                       pane.PayBack, pane.Refusal, pane.Notice})
    EXPECT_TRUE(part->isHidden()) << part->objectName().toStdString();
}

QString Accessible(QObject* object, QAccessible::Text text = QAccessible::Name) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
  return face ? face->text(text) : QString("(none)");
}

// A screen reader may read only a widget's name: each figure is named with what it is.
TEST_F(Widgets, AScreenReaderHearsEachFigureWithItsCaption) {
  TPreviewPane pane(nullptr);
  TRefundPreview preview;
  preview.Title = ToCp("Сторно бележка към касова бележка No 1004");
  preview.Total = ToCp("Обща сума: 4.54 EUR");
  preview.PayBack = ToCp("За връщане в брой: 4.54 EUR");
  preview.Leva = ToCp("Бележката е в лева: 8.90 лв\nкурс 1.95583");
  preview.Notice = ToCp("Касовата бележка вече е сторнирана\nДата: 01.12.2026");
  preview.Articles = {{1, "A", 2000, 2000, 2000}, {2, "B", 3000, 1500, 0}};
  pane.Show(preview);
  const std::pair<QLabel*, QString> names[] = {
      {pane.Title, "Сторно бележка към касова бележка No 1004"},  // says what it is
      {pane.Total, "Обща сума: 4.54 EUR"},
      {pane.PayBack, "За връщане в брой: 4.54 EUR"},
      {pane.Leva, "Суми в лева: Бележката е в лева: 8.90 лв курс 1.95583"},
      {pane.Notice, "Внимание: Касовата бележка вече е сторнирана Дата: 01.12.2026"},
  };
  for (const auto& [label, name] : names)
    EXPECT_EQ(Accessible(label), name) << label->objectName().toStdString();
  pane.Show(TRefundPreview{});
  EXPECT_EQ(Accessible(pane.PayBack), "За връщане в брой");  // no stale figure

  // Articles, ticked or not, say they can be ticked and whether they are.
  pane.Show(preview);
  QAccessibleTableInterface* table =
      QAccessible::queryAccessibleInterface(pane.Articles)->tableInterface();
  ASSERT_NE(table, nullptr);
  for (int row : {0, 1}) {
    QAccessibleInterface* cell = table->cellAt(row, TArticleTable::colNumber);
    ASSERT_NE(cell, nullptr) << row;
    EXPECT_TRUE(cell->state().checkable) << row;
    EXPECT_EQ(cell->state().checked, row == 0) << row;
  }

  // The port list is named by its caption, its port is its value; the splitter's handle is named.
  TStornoWindow w;
  w.PortCombo->addItems({"COM1", "COM2"});
  w.PortCombo->setCurrentIndex(1);
  EXPECT_EQ(Accessible(w.PortCombo), "Фиск.устройство");
  EXPECT_EQ(Accessible(w.PortCombo, QAccessible::Value), "COM2");
  EXPECT_FALSE(Accessible(w.Splitter1->handle(1)).isEmpty());
}

// The receipt number is digits: a paste with anything else is refused whole, and the status bar
// says why until the next edit.
TEST_F(Widgets, TheNumberFieldTakesDigitsOnlyAndSaysSo) {
  TStornoWindow w;
  w.show();
  QClipboard* clipboard = QGuiApplication::clipboard();
  const struct {
    const char* pasted;
    const char* kept;
    const char* note;
  } cases[] = {{"12a4", "", "Номерът съдържа само цифри"},
               {" 1004", "", "Номерът съдържа само цифри"},
               {"1004", "1004", ""}};
  for (const auto& c : cases) {
    w.eRecieptNo->clear();
    clipboard->setText(QString::fromUtf8(c.pasted));
    w.eRecieptNo->paste();
    EXPECT_EQ(w.eRecieptNo->text(), c.kept) << c.pasted;
    EXPECT_EQ(w.StatusNote->text(), QString::fromUtf8(c.note)) << c.pasted;
  }
  SendKey(w.eRecieptNo, 'X', Qt::NoModifier, "x");
  EXPECT_EQ(w.eRecieptNo->text(), "1004");
  EXPECT_EQ(w.StatusNote->text(), "Номерът съдържа само цифри");
}

// Each pane Tab stops on draws a frame that shows it has the focus, greyed or not.
TEST_F(Widgets, PanesMarkTheFocus) {
  TStornoWindow w;
  TRefundPreview preview;
  preview.Title = "T";
  preview.Articles = {{1, "A", 1000, 0, 0}};  // nothing left: the list is greyed
  preview.Lines = {{"A", "", "1", ""}};
  w.Preview->Show(preview);
  w.show();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(SpinUntil([&] { return w.isActiveWindow(); }, 2000));
  for (QWidget* pane :
       std::initializer_list<QWidget*>{w.MemoReciept, w.Preview->Articles, w.Preview->Lines}) {
    w.eRecieptNo->setFocus();
    ASSERT_TRUE(SpinUntil([&] { return w.eRecieptNo->hasFocus(); }, 2000));
    const QImage without = pane->grab().toImage();
    pane->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(SpinUntil([&] { return pane->hasFocus(); }, 2000));
    EXPECT_NE(pane->grab().toImage(), without) << pane->objectName().toStdString();
  }
}

// The table decides nothing: it hands each change over whole, once the change has settled.
TEST_F(Widgets, TheArticleTableTicksByKeyAndHandsOverTheWholeChoice) {
  TArticleTable table(nullptr);
  std::vector<std::vector<TRefundItem>> handed;
  table.OnChosen = [&](std::vector<TRefundItem> items) { handed.push_back(std::move(items)); };
  const std::vector<TPreviewArticle> articles = {
      {1, "A", 2000, 2000, 2000}, {2, "B", 1000, 0, 0}, {3, "C", 3000, 1500, 0}};
  table.Show(articles);
  table.show();
  table.setFocus();
  EXPECT_FALSE(table.isHidden());
  EXPECT_TRUE(table.Ticked(0));
  // Nothing left of B: no tick, and the arrows pass it by.
  EXPECT_FALSE(table.Ticked(1));
  EXPECT_FALSE(table.item(1, TArticleTable::colNumber)->flags() & Qt::ItemIsEnabled);
  EXPECT_EQ(table.item(2, TArticleTable::colChosen)->text(), "0.000");  // unticked: none
  ASSERT_EQ(table.currentRow(), 0);
  SendKey(&table, Qt::Key_Down);
  EXPECT_EQ(table.currentRow(), 2);

  // A quantity typed on an unticked article ticks it; a letter opens no editor.
  SendKey(&table, 'X', Qt::NoModifier, "x");
  const auto editor = [&] {
    return qobject_cast<QLineEdit*>(table.indexWidget(table.currentIndex()));
  };
  EXPECT_EQ(editor(), nullptr);
  SendKey(&table, '1', Qt::NoModifier, "1");
  ASSERT_NE(editor(), nullptr);
  EXPECT_EQ(editor()->objectName(), "QuantityEditor");
  SendKey(editor(), ',', Qt::NoModifier, ",");
  SendKey(editor(), '2', Qt::NoModifier, "2");
  SendKey(editor(), Qt::Key_Return);
  ASSERT_TRUE(SpinUntil([&] { return editor() == nullptr; }, 2000));
  EXPECT_EQ(table.item(2, TArticleTable::colChosen)->text(), "1.200");
  EXPECT_TRUE(table.Ticked(2));
  ASSERT_TRUE(SpinUntil([&] { return !handed.empty(); }, 2000));
  QApplication::processEvents();
  ASSERT_EQ(handed.size(), 1u);  // the quantity and the tick it brought, handed over once
  EXPECT_EQ(handed[0], (std::vector<TRefundItem>{{1, 2000}, {3, 1200}}));

  // Escape leaves the quantity as it was; Space unticks.
  SendKey(&table, '9', Qt::NoModifier, "9");
  ASSERT_NE(editor(), nullptr);
  SendKey(editor(), Qt::Key_Escape);
  EXPECT_EQ(table.item(2, TArticleTable::colChosen)->text(), "1.200");
  SendKey(&table, Qt::Key_Space);
  ASSERT_TRUE(SpinUntil([&] { return handed.size() == 2; }, 2000));
  EXPECT_EQ(handed[1], (std::vector<TRefundItem>{{1, 2000}}));

  // What the form shows then stands, and the operator keeps their place.
  table.Show(articles);
  EXPECT_EQ(table.currentRow(), 2);
  EXPECT_EQ(table.item(2, TArticleTable::colChosen)->text(), "0.000");
  QApplication::processEvents();
  EXPECT_EQ(handed.size(), 2u);  // showing is no choice of the operator's

  // Space on an article with no quantity takes all that is left of it.
  SendKey(&table, Qt::Key_Space);
  EXPECT_EQ(table.item(2, TArticleTable::colChosen)->text(), "1.500");
  ASSERT_TRUE(SpinUntil([&] { return handed.size() == 3; }, 2000));
  EXPECT_EQ(handed[2], (std::vector<TRefundItem>{{1, 2000}, {3, 1500}}));
}

THistoryList SampleHistory() {
  THistoryList list;
  list.Headings = {"D", "No"};
  list.Empty = "-";
  list.Rows = {{{"3", "1006"}, 1006}, {{"2", "1004"}, 1004}, {{"1", "1001"}, 1001}};
  return list;
}

TEST_F(Widgets, HistoryListSearchesByNumberAndEnterChoosesARow) {
  struct Case {
    const char* what;
    std::function<void(THistoryDialog*)> act;
    int chosen;
  };
  const Case cases[] = {
      {"Enter on the first row", [](THistoryDialog* d) { SendKey(d->Table, Qt::Key_Return); },
       1006},
      {"Down, Enter",
       [](THistoryDialog* d) {
         SendKey(d->Table, Qt::Key_Down);
         SendKey(d->Table, Qt::Key_Return);
       },
       1004},
      {"the number typed, Enter",
       [](THistoryDialog* d) {
         d->Filter->setText("1001");
         EXPECT_EQ(d->Table->isRowHidden(0), true);
         SendKey(d->Filter, Qt::Key_Return);
       },
       1001},
      {"a number not there, Enter",
       [](THistoryDialog* d) {
         d->Filter->setText("77");
         SendKey(d->Filter, Qt::Key_Return);
         SendKey(d->Table, Qt::Key_Escape);
       },
       0},
      {"Escape", [](THistoryDialog* d) { SendKey(d->Table, Qt::Key_Escape); }, 0},
  };
  for (const Case& c : cases) {
    WhenModal([&](QWidget* d) { c.act(dynamic_cast<THistoryDialog*>(d)); });
    EXPECT_EQ(ShowHistoryDialog(nullptr, SampleHistory()), c.chosen) << c.what;
  }
}

// The window follows the screen's scale factor (run once more with QT_SCALE_FACTOR set): the
// sizes in the code are logical, the pixels are the screen's.
TEST_F(Widgets, WindowFollowsTheScreenScale) {
  const double scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                           ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                           : 1.0;
  TStornoWindow w;
  w.show();
  EXPECT_DOUBLE_EQ(w.devicePixelRatioF(), scale);
  EXPECT_EQ(w.StatusPanels[0]->width(), 180);
  const QPixmap shot = w.grab();
  EXPECT_EQ(shot.width(), qRound(w.width() * scale));
}

}  // namespace
