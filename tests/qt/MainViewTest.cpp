#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "QtTestSupport.h"
#include "app/demo/DemoDevice.h"
#include "app/desk/MainUnit.h"
#include "app/window/ArticleTable.h"
#include "app/window/HistoryDialog.h"
#include "app/window/MainWindow.h"
#include "app/window/PreviewPane.h"
#include "app/window/QtMainView.h"
#include "base/UConstUnit.h"
#include "devsim/SimDevice.h"
#include "platform/IniFile.h"

namespace {

// The window against the demo device: a private directory holds the stand-in executable, its
// settings file and its log.
class MainViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    dir_ = std::filesystem::temp_directory_path() /
           ("storno-qtview-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    exe_ = (dir_ / "storno").string();
    std::ofstream(exe_) << "stand-in";
    ini_ = (dir_ / "storno.ini").string();
    platform::WriteProfileString(ini_, "OTHER", "OPENCASHDRW", "0");
    std::string error;
    demo_ = TDemoDevice::Start(error);
    ASSERT_TRUE(demo_) << error;
  }
  void TearDown() override {
    form_.reset();
    view_.reset();
    demo_.reset();
    std::filesystem::remove_all(dir_);
  }

  void Open(const std::string& port) {
    view_ = std::make_unique<TQtMainView>();
    TStartOptions options;
    options.ExePath = exe_;
    options.PortName = port;
    options.WriteSettings = false;
    form_ = std::make_unique<TMainForm>(*view_, options);
    view_->SetForm(form_.get());
    form_->FormCreate();
    Window().show();
  }
  TStornoWindow& Window() { return view_->Window(); }
  bool ActionEnds() {
    return SpinUntil([&] { return !view_->ActionRunning(); }, 30000);
  }
  void TypeAndEnter(const QString& text) {
    Window().eRecieptNo->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Window().eRecieptNo, &enter);
  }
  // Answers the next modal box with `key` (and its text) and keeps what the box said.
  void AnswerNextBox(int key, QString* text = nullptr, QString* title = nullptr,
                     QStringList* buttons = nullptr, const QString& keyText = {}) {
    WhenModal([=](QWidget* box) {
      if (text) *text = box->findChild<QLabel*>("Message")->text();
      if (title) *title = box->windowTitle();
      if (buttons)
        for (QPushButton* b : box->findChildren<QPushButton*>()) *buttons << b->text();
      QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, keyText);
      QApplication::sendEvent(focus, &press);
    });
  }
  // The preview as the operator reads it: its visible texts, the table's rows cell by cell.
  QStringList PreviewTexts() {
    TPreviewPane& p = *Window().Preview;
    QStringList texts;
    for (QLabel* label : {p.Title, p.Refusal, p.Notice, p.Earlier, p.Customer, p.Total, p.Leva,
                          p.Payments, p.PayBack})
      if (!label->isHidden()) texts << label->text();
    for (int r = 0; r < p.Lines->rowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < p.Lines->columnCount(); ++c)
        if (!p.Lines->isColumnHidden(c)) cells << p.Lines->item(r, c)->text();
      texts << cells.join(" | ");
    }
    return texts;
  }

  std::filesystem::path dir_;
  std::string exe_;
  std::string ini_;
  std::unique_ptr<TDemoDevice> demo_;
  std::unique_ptr<TQtMainView> view_;
  std::unique_ptr<TMainForm> form_;
};

TEST_F(MainViewTest, StartShowsPortsStatusAndNoRefund) {
  Open(demo_->PortName());
  const QString port = QString::fromStdString(demo_->PortName());
  EXPECT_EQ(Window().PortCombo->currentText(), port);
  EXPECT_EQ(Window().StatusPanels[0]->text().left(9), "storno. [");
  EXPECT_TRUE(Window().StatusPanels[0]->text().endsWith("]"));
  EXPECT_EQ(Window().StatusPanels[1]->text(), port);
  EXPECT_EQ(Window().MemoReciept->toPlainText(), "Съдържание на касова бележка");
  EXPECT_FALSE(Window().OKbtn->isEnabled());
}

TEST_F(MainViewTest, SearchRunsOffTheMainThreadAndEnablesTheRefundExactlyWhenAReceiptIsHeld) {
  Open(demo_->PortName());
  TypeAndEnter("1001");
  EXPECT_FALSE(Window().InputEnabled());  // no input while the search runs
  ASSERT_TRUE(ActionEnds());
  EXPECT_TRUE(Window().InputEnabled());
  EXPECT_TRUE(Window().OKbtn->isEnabled());
  EXPECT_TRUE(Window().MemoReciept->toPlainText().contains("1001"));
  EXPECT_EQ(view_->Wait().Form(), nullptr);

  QString error;
  AnswerNextBox(Qt::Key_Return, &error);
  TypeAndEnter("0");  // the field takes digits only: no number
  ASSERT_TRUE(ActionEnds());
  EXPECT_EQ(error, "Грешка\nНевалиден номер на касова бележка");
  // A number refused before the search keeps the receipt held, and the button with it.
  EXPECT_TRUE(form_->Reciept() != nullptr);
  EXPECT_TRUE(Window().OKbtn->isEnabled());

  AnswerNextBox(Qt::Key_Return, &error);
  TypeAndEnter("999999");  // not in the journal: the search drops the receipt
  ASSERT_TRUE(ActionEnds());
  EXPECT_EQ(form_->Reciept(), nullptr);
  EXPECT_FALSE(Window().OKbtn->isEnabled());
  EXPECT_TRUE(Window().eRecieptNo->isEnabled());
}

TEST_F(MainViewTest, PrinterTestShowsTheIdentity) {
  Open(demo_->PortName());
  QString info;
  AnswerNextBox(Qt::Key_Return, &info);
  Window().btnTestPrn->click();
  ASSERT_TRUE(ActionEnds());
  const QStringList lines = info.split('\n');
  ASSERT_EQ(lines.size(), 3) << info.toStdString();
  EXPECT_EQ(lines[0], "Успешно свързване с фискален принтер");
  EXPECT_EQ(lines[2], "Com порт: " + QString::fromStdString(demo_->PortName()));
  EXPECT_EQ(Window().StatusPanels[2]->text(), QString(lines[1]).replace('/', ' '));
}

TEST_F(MainViewTest, CloseAsksAndOnlyNoKeepsTheWindowThenStoresItsState) {
  Open(demo_->PortName());
  Window().eRecieptNo->setText(" 1001 ");
  QString question, title;
  QStringList buttons;
  AnswerNextBox(Qt::Key_Escape, &question, &title, &buttons);  // Escape answers No
  Window().Cancelbtn->click();
  EXPECT_EQ(question, "Потвърдете за затваряне на програмата");
  EXPECT_EQ(title, "Потвърждение");
  EXPECT_EQ(buttons, QStringList({"&Да", "&Не"}));
  EXPECT_TRUE(Window().isVisible());

  AnswerNextBox(Qt::Key_Return);  // Yes
  Window().CloseItem->trigger();
  EXPECT_FALSE(Window().isVisible());
  form_.reset();
  view_.reset();  // the window-state store writes as the window goes
  EXPECT_EQ(platform::ReadProfileString(ini_, "OTHER", "eRecieptNo_Text", ""), "1001");
  EXPECT_NE(platform::ReadProfileString(ini_, "OTHER", "NormPos", ""), "");
  EXPECT_EQ(platform::ReadProfileString(ini_, "OTHER", "OPENCASHDRW", ""), "0");

  Open(demo_->PortName());  // and reads it back at the next start
  EXPECT_EQ(Window().eRecieptNo->text(), "1001");
}

TEST_F(MainViewTest, WaitBarMovesAndTheWindowStaysOpenWhileASearchWaitsOnASilentDevice) {
  devsim::SimDevice silent;  // no side answers anything
  const std::string port = silent.MapFreePort("", 40);
  ASSERT_FALSE(port.empty());
  Open(port);
  QString error;
  AnswerNextBox(Qt::Key_Return, &error);
  int frames = 0;
  bool closeTried = false;
  TypeAndEnter("1001");
  ASSERT_TRUE(SpinUntil(
      [&] {
        if (TWaitForm* form = view_->Wait().Form()) {
          frames = form->PanGauge()->FramesPainted();
          if (!closeTried) {
            closeTried = true;
            // Neither the close box nor Enter reaches the window while the action runs.
            EXPECT_FALSE(Window().close());
            TypeAndEnter("1002");
            EXPECT_EQ(Window().eRecieptNo->text(), "1002");
          }
        }
        return !view_->ActionRunning();
      },
      30000));
  EXPECT_TRUE(closeTried);
  EXPECT_TRUE(Window().isVisible());
  EXPECT_GE(frames, 5) << "frames painted while the line was silent";
  EXPECT_TRUE(error.startsWith("Грешка\nГрешка при свързване с фискален принтер"));
  EXPECT_FALSE(view_->ActionRunning());  // the Enter started no second search

  AnswerNextBox(Qt::Key_Return);  // Yes: once the action is over, the window closes
  EXPECT_TRUE(Window().close());
}

TEST_F(MainViewTest, ThePreviewOfTheDemoReceipts) {
  Open(demo_->PortName());
  const struct {
    const char* number;
    bool refundable;
    QStringList texts;
  } cases[] = {
      {"1001",
       true,
       {"Сторно бележка към касова бележка No 1001", "Обща сума: 4.90 EUR",
        "За връщане в брой: 4.90 EUR", "Хляб бял 500 г | 2.000 x 1.25 | 2.50 Б",
        "Мляко прясно 3% 1 л | 1.000 x 2.40 | 2.40 Б"}},
      {"1004",
       true,
       {"Сторно бележка към касова бележка No 1004", "Обща сума: 4.54 EUR",
        "Бележката е в лева: 8.90 лв, курс 1.95583 лв = 1 EUR\nСумата на бележката 8.90 лв = "
        "4.55 EUR, сторното е 4.54 EUR: всяка цена се превръща в евро поотделно",
        "За връщане в брой: 4.54 EUR", "Банички | 3.000 x 0.66 | 1.98 Б | 3.90 лв",
        "Айран 500 мл | 1.000 x 2.56 | 2.56 Б | 5.00 лв"}},
      {"1006",
       true,
       {"Сторно бележка към касова бележка No 1006", "Обща сума: 6.12 EUR",
        "За връщане в брой: 6.12 EUR", "Шоколад млечен 100 г | 2.000 x 2.50 | 5.00 Б",
        "Отстъпка | -10.00% | -0.50", "Бисквити | 1.000 x 3.00 | 3.00 Б",
        "Отстъпка върху междинната сума | -5.00% | -0.38",
        "Отстъпка върху междинната сума | -1.00 EUR | -1.00"}},
      {"1009",
       true,
       {"Кредитно известие към фактура No 123", "Получател: Демо Търговия ЕООД ЕИК 201234567",
        "Обща сума: 120.00 EUR", "За връщане в брой: 120.00 EUR",
        "Принтер лазерен | 1.000 x 120.00 | 120.00 Б"}},
      {"1010",
       false,
       {"Сторно бележка към касова бележка No 1010",
        "Не може да бъде сторнирана анулирана касова бележка."}},
  };
  for (const auto& c : cases) {
    TypeAndEnter(c.number);
    ASSERT_TRUE(ActionEnds());
    EXPECT_EQ(PreviewTexts(), c.texts) << c.number;
    EXPECT_EQ(Window().OKbtn->isEnabled(), c.refundable) << c.number;
    // The number is selected after the search, so the next one typed replaces it.
    EXPECT_EQ(Window().focusWidget(), Window().eRecieptNo) << c.number;
    EXPECT_EQ(Window().eRecieptNo->selectedText(), c.number) << c.number;
  }
}

TEST_F(MainViewTest, ARefundedReceiptSearchedAgainShowsTheRefundAndTheHistoryListsIt) {
  Open(demo_->PortName());
  TypeAndEnter("1001");
  ASSERT_TRUE(ActionEnds());
  // The reason dialog shows what is paid back; "В" chooses "Връщане".
  QString amount;
  WhenModal([&](QWidget* box) {
    if (auto* detail = box->findChild<QLabel*>("Detail")) amount = detail->text();
    QKeyEvent press(QEvent::KeyPress, 0x0412, Qt::NoModifier, "в");
    QApplication::sendEvent(box->focusWidget(), &press);
    AnswerNextBox(Qt::Key_Return);  // the success box
  });
  Window().OKbtn->click();
  ASSERT_TRUE(ActionEnds());
  EXPECT_EQ(amount, "За връщане в брой: 4.90 EUR");
  EXPECT_FALSE(Window().OKbtn->isEnabled());
  EXPECT_TRUE(PreviewTexts().isEmpty());  // the refunded receipt is no longer held

  TypeAndEnter("1001");
  ASSERT_TRUE(ActionEnds());
  const QString notice = Window().Preview->Notice->text();
  EXPECT_TRUE(notice.startsWith("Касовата бележка вече е сторнирана\nДата: "))
      << notice.toStdString();
  EXPECT_TRUE(notice.contains("\nСторно бележка No: ")) << notice.toStdString();
  // Nothing is left to pay: the refund button is off and only the repeat command remains.
  EXPECT_EQ(Window().Preview->PayBack->text(), "За връщане в брой: 0.00 EUR");
  EXPECT_TRUE(Window().Preview->Earlier->text().endsWith("\nОбщо върнато: 4.90 EUR"))
      << Window().Preview->Earlier->text().toStdString();
  EXPECT_FALSE(Window().OKbtn->isEnabled());
  ASSERT_TRUE(Window().RepeatItem->isEnabled());
  // It shows the earlier refunds and asks; Enter is No, the default.
  QString question;
  AnswerNextBox(Qt::Key_Return, &question);
  Window().RepeatItem->trigger();
  ASSERT_TRUE(ActionEnds());
  EXPECT_TRUE(question.contains("\nОбщо върнато: 4.90 EUR\n")) << question.toStdString();
  EXPECT_TRUE(Window().RepeatItem->isEnabled());

  // F9: the register's list; Enter on its row searches that receipt again.
  int rows = -1;
  WhenModal([&](QWidget* box) {
    auto* history = dynamic_cast<THistoryDialog*>(box);
    ASSERT_NE(history, nullptr);
    rows = history->Table->rowCount();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(history->Table, &enter);
  });
  Window().eRecieptNo->setText("1006");
  Window().HistoryItem->trigger();
  ASSERT_TRUE(ActionEnds());
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(Window().eRecieptNo->text(), "1001");
  EXPECT_TRUE(Window().MemoReciept->toPlainText().contains("1001"));
}

// The operator chooses by keyboard alone what to refund of demo receipt 1001 (2 x 1.25 bread,
// 1 x 2.40 milk); the amount paid back follows every change.
TEST_F(MainViewTest, ArticlesAreTickedAndQuantitiesLoweredByKeyboard) {
  Open(demo_->PortName());
  // The window's shortcuts act in the active window; the wait window takes that from it for a
  // while, and the offscreen platform has no window manager to give it back.
  const auto searchAndActivate = [&] {
    TypeAndEnter("1001");
    ASSERT_TRUE(ActionEnds());
    QApplication::setActiveWindow(&Window());
    ASSERT_TRUE(SpinUntil([&] { return Window().isActiveWindow(); }, 2000));
  };
  searchAndActivate();
  TPreviewPane& pane = *Window().Preview;
  TArticleTable& table = *pane.Articles;
  const auto row = [&](int r) {
    QStringList cells;
    for (int c = 0; c < table.columnCount(); ++c) cells << table.item(r, c)->text();
    return cells.join(" | ");
  };
  const auto key = [&](int code, const QString& text = {}, Qt::KeyboardModifiers mods = {}) {
    QWidget* to = Window().focusWidget();
    ASSERT_NE(to, nullptr);
    QKeyEvent press(QEvent::KeyPress, code, mods, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, code, mods, text);
    QApplication::sendEvent(to, &release);
  };
  const auto payBackBecomes = [&](const QString& amount) {
    return SpinUntil(
        [&] { return pane.PayBack->text() == "За връщане в брой: " + amount + " EUR"; }, 5000);
  };
  ASSERT_EQ(table.rowCount(), 2);
  EXPECT_EQ(row(0), "1 | Хляб бял 500 г | 2.000 | 2.000 | 2.000");
  EXPECT_EQ(row(1), "2 | Мляко прясно 3% 1 л | 1.000 | 1.000 | 1.000");
  EXPECT_TRUE(table.Ticked(0) && table.Ticked(1));

  // Alt+А to the articles, Down and Space untick the milk.
  key(0x0410, "а", Qt::AltModifier);
  ASSERT_EQ(Window().focusWidget(), &table);
  key(Qt::Key_Down);
  key(Qt::Key_Space);
  ASSERT_TRUE(payBackBecomes("2.50"));
  EXPECT_FALSE(table.Ticked(1));
  // Up, then one loaf instead of two.
  key(Qt::Key_Up);
  key('1', "1");
  key(Qt::Key_Return);
  ASSERT_TRUE(payBackBecomes("1.25"));
  EXPECT_EQ(row(0), "1 | Хляб бял 500 г | 2.000 | 2.000 | 1.000");
  EXPECT_EQ(pane.Lines->item(0, 1)->text(), "1.000 x 1.25");
  EXPECT_EQ(pane.Lines->rowCount(), 1);

  // More than is left: the form says so and the quantity goes back.
  QString error;
  AnswerNextBox(Qt::Key_Return, &error);
  key('3', "3");
  key(Qt::Key_Return);
  ASSERT_TRUE(SpinUntil([&] { return !error.isEmpty(); }, 5000));
  EXPECT_EQ(error,
            "Грешка\nИсканото количество е повече от оставащото за сторниране от артикул No 1\n"
            "Остава за сторниране: 2.000");
  ASSERT_TRUE(SpinUntil([&] { return row(0).endsWith("| 1.000"); }, 5000)) << row(0).toStdString();
  QApplication::setActiveWindow(&Window());  // back from the box
  ASSERT_TRUE(SpinUntil([&] { return Window().isActiveWindow(); }, 2000));
  ASSERT_EQ(Window().focusWidget(), &table);
  // What is not a number cannot be typed, nor a fourth decimal; what cannot be read is not taken.
  for (const char* typed : {"0", ",", "x", "5", "5", "5", "5"}) key(typed[0], typed);
  const auto editor = [&] {
    return qobject_cast<QLineEdit*>(table.indexWidget(table.currentIndex()));
  };
  ASSERT_NE(editor(), nullptr);
  EXPECT_EQ(editor()->text(), "0,555");
  key(Qt::Key_Return);
  ASSERT_TRUE(payBackBecomes("0.69"));
  key('1', "1");
  ASSERT_NE(editor(), nullptr);
  editor()->setText("1..2");
  key(Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_NE(editor(), nullptr);  // Enter does not take it; Escape gives the quantity back
  key(Qt::Key_Escape);
  ASSERT_TRUE(SpinUntil([&] { return editor() == nullptr; }, 2000));
  EXPECT_EQ(row(0), "1 | Хляб бял 500 г | 2.000 | 2.000 | 0.555");

  // Nothing ticked: nothing to refund.
  key(Qt::Key_Space);
  ASSERT_TRUE(SpinUntil([&] { return !Window().OKbtn->isEnabled(); }, 5000));
  EXPECT_TRUE(pane.PayBack->isHidden());
  EXPECT_EQ(pane.Refusal->text(), "Не е избран артикул за сторниране.");
  // Ticked again: all that is left of it.
  key(Qt::Key_Space);
  ASSERT_TRUE(payBackBecomes("2.50"));
  EXPECT_TRUE(Window().OKbtn->isEnabled());

  // Alt+С refunds just the bread ("В" for the reason, then the success box).
  QString success;
  WhenModal([&](QWidget* box) {
    QKeyEvent press(QEvent::KeyPress, 0x0412, Qt::NoModifier, "в");
    QApplication::sendEvent(box->focusWidget(), &press);
    AnswerNextBox(Qt::Key_Return, &success);
  });
  key(0x0421, "с", Qt::AltModifier);
  ASSERT_TRUE(SpinUntil([&] { return !success.isEmpty() && !view_->ActionRunning(); }, 30000));
  EXPECT_TRUE(success.contains("2.50")) << success.toStdString();
  EXPECT_FALSE(Window().OKbtn->isEnabled());
  EXPECT_TRUE(table.isHidden());

  // Searched again: the milk is what is left; the bread can no longer be ticked.
  QApplication::setActiveWindow(&Window());
  ASSERT_TRUE(SpinUntil([&] { return Window().isActiveWindow(); }, 2000));
  table.setFocus();
  key(Qt::Key_F2);
  ASSERT_EQ(Window().focusWidget(), Window().eRecieptNo);
  searchAndActivate();
  EXPECT_TRUE(pane.Notice->text().startsWith("Касовата бележка вече е сторнирана частично\n"))
      << pane.Notice->text().toStdString();
  EXPECT_EQ(row(0), "1 | Хляб бял 500 г | 2.000 | 0.000 | 0.000");
  EXPECT_FALSE(table.item(0, TArticleTable::colNumber)->flags() & Qt::ItemIsEnabled);
  EXPECT_TRUE(table.Ticked(1));
  EXPECT_EQ(pane.PayBack->text(), "За връщане в брой: 2.40 EUR");
  EXPECT_TRUE(Window().OKbtn->isEnabled());
}

TEST_F(MainViewTest, AReceiptTheJournalDoesNotHaveIsSaidSo) {
  Open(demo_->PortName());
  QString error;
  AnswerNextBox(Qt::Key_Return, &error);
  TypeAndEnter("999999");
  ASSERT_TRUE(ActionEnds());
  EXPECT_EQ(error, "Грешка\nКасова бележка 999999 не е намерена в електронната контролна лента");
  EXPECT_EQ(Window().eRecieptNo->selectedText(), "999999");
}

// A screen-reader user hears why the refund button is off; Enter on an empty field starts over.
TEST_F(MainViewTest, TheRefundButtonSaysWhyItIsOffAndEnterOnNothingStartsOver) {
  Open(demo_->PortName());
  QPushButton* ok = Window().OKbtn;
  const QString noReceipt = "Няма намерена касова бележка";
  EXPECT_EQ(ok->accessibleDescription(), noReceipt);
  TypeAndEnter("1010");  // annulled
  ASSERT_TRUE(ActionEnds());
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_EQ(ok->accessibleDescription(), "Не може да бъде сторнирана анулирана касова бележка.");
  TypeAndEnter("1001");
  ASSERT_TRUE(ActionEnds());
  EXPECT_TRUE(ok->isEnabled());
  EXPECT_EQ(ok->accessibleDescription(), "");

  TypeAndEnter("");
  ASSERT_TRUE(ActionEnds());
  EXPECT_EQ(form_->Reciept(), nullptr);
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_EQ(ok->accessibleDescription(), noReceipt);
  EXPECT_TRUE(PreviewTexts().isEmpty());
  EXPECT_EQ(Window().MemoReciept->toPlainText(),
            "Въведете номер на касова бележка и натиснете Enter");
  EXPECT_EQ(Window().focusWidget(), Window().eRecieptNo);
}

}  // namespace
