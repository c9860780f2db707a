#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "QtTestSupport.h"
#include "app/DemoDevice.h"
#include "app/MainUnit.h"
#include "app/UConstUnit.h"
#include "app/qt/MainWindow.h"
#include "app/qt/QtMainView.h"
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
  // Answers the next modal box with `key` and keeps its text.
  void AnswerNextBox(int key, QString* text = nullptr) {
    WhenModal([key, text](QWidget* box) {
      if (text) *text = box->findChild<QLabel*>("Message")->text();
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(box, &press);
    });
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
  TypeAndEnter("abc");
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
  QString question;
  AnswerNextBox(Qt::Key_Escape, &question);  // Escape answers No
  Window().Cancelbtn->click();
  EXPECT_EQ(question, "Потвърдете за затваряне на програмата");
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

}  // namespace
