#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <filesystem>
#include <limits>

#include "QtTestSupport.h"
#include "app/qt/ChoiceDialog.h"
#include "app/qt/MainWindow.h"
#include "app/qt/WaitUnit.h"
#include "app/qt/WindowStateQt.h"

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
  EXPECT_TRUE(w.btnSearch->isFlat() && w.btnTestPrn->isFlat());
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
  EXPECT_TRUE(w.Splitter1->widget(1)->children().isEmpty());

  const QList<QAction*> menus = w.menuBar()->actions();
  ASSERT_EQ(menus.size(), 1);
  EXPECT_EQ(menus[0]->text(), "File");
  ASSERT_EQ(menus[0]->menu()->actions().size(), 1);
  EXPECT_EQ(menus[0]->menu()->actions()[0], w.CloseItem);
  EXPECT_EQ(w.CloseItem->text(), "Затвори");

  const int widths[] = {180, 170, 140};
  for (int k = 0; k < 3; ++k) EXPECT_EQ(w.StatusPanels[k]->width(), widths[k]);
  // A printer naming itself in markup shows the markup as it is, every character of it.
  const QString markup = "<b>FP</b> <img src=x>";
  w.StatusPanels[2]->setText(markup);
  EXPECT_GE(w.StatusPanels[2]->sizeHint().width(),
            w.StatusPanels[2]->fontMetrics().horizontalAdvance(markup));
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
    w.setGeometry(40, 50, 800, 560);
    w.Splitter1->setSizes({300, 480});
    w.eRecieptNo->setText(" 77 ");
    SpinUntil([&] { return w.MemoReciept->width() == 300; }, 2000);
    saved = CaptureWindowState(w);
  }
  ASSERT_TRUE(saved.Placement);
  EXPECT_EQ(saved.Placement->NormPos, (TWindowRect{40, 50, 840, 610}));
  EXPECT_EQ(saved.MemoReciept_Width, 300);

  TStornoWindow again;
  ApplyWindowState(again, saved);
  again.show();
  SpinUntil([&] { return again.MemoReciept->width() == 300; }, 2000);
  EXPECT_EQ(again.geometry(), QRect(40, 50, 800, 560));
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

TEST_F(Widgets, WindowStoredLargerThanTheScreenIsCutToIt) {
  TStornoWindow w;
  TWindowState huge;
  huge.Placement = TWindowPlacement{};
  huge.Placement->NormPos = {-20000, 10, 30000, 40000};
  huge.MemoReciept_Width = std::numeric_limits<int>::max();
  ApplyWindowState(w, huge);
  const QRect area = w.screen()->availableGeometry();
  EXPECT_TRUE(area.contains(w.geometry())) << w.geometry().width() << "x" << w.geometry().height();
  EXPECT_LE(w.Splitter1->sizes().value(0), w.screen()->availableVirtualGeometry().width());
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
  EXPECT_EQ(dialog.windowTitle(), "Confirm");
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

}  // namespace
