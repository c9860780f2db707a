// The reason dialog as the refund shows it: the first focus on "Отказ", so a stray Enter chooses
// no reason, and "Промяна дан.осн." shown but not pressable on a receipt that is no invoice.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPushButton>

#include "QtTestSupport.h"
#include "app/window/ChoiceDialog.h"

namespace {

const std::vector<TMsgDlgBtn> kButtons = {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK,
                                          TMsgDlgBtn::mbCancel};
const QStringList kCaptions = {"Опер.грешка", "Връщане", "Промяна дан.осн.", "Отказ"};

QPushButton* Button(QWidget* dialog, const QString& caption) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (QString(b->text()).remove('&') == caption) return b;
  return nullptr;
}

void Key(QWidget* dialog, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(dialog, &press);
}

TEST(ReasonDialog, OpensOnCancelWithTheTaxBaseButtonOffWhenTheRunSaysSo) {
  TestApp();
  struct Case {
    const char* what;
    std::vector<TMsgDlgBtn> disabled;
  } cases[] = {{"a plain receipt", {TMsgDlgBtn::mbOK}}, {"an invoice", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TChoiceOptions options;
    options.DefaultButton = TMsgDlgBtn::mbCancel;
    options.Disabled = c.disabled;
    bool seen = false;
    WhenModal([&](QWidget* d) {
      QPushButton* cancel = Button(d, "Отказ");
      QPushButton* taxBase = Button(d, "Промяна дан.осн.");
      ASSERT_NE(cancel, nullptr);
      ASSERT_NE(taxBase, nullptr);
      EXPECT_EQ(d->focusWidget(), cancel);
      EXPECT_TRUE(cancel->isDefault());
      EXPECT_EQ(taxBase->isEnabled(), c.disabled.empty());
      if (!c.disabled.empty()) {
        // Neither a click nor its letter presses the disabled button.
        taxBase->click();
        Key(d, 0x041F, "п");
        EXPECT_TRUE(d->isVisible());
      }
      seen = true;
      Key(d, Qt::Key_Return);  // the focused button: "Отказ"
    });
    EXPECT_EQ(MessageDlgWithCaptions(nullptr, "Изберете", TMsgDlgType::mtConfirmation, kButtons,
                                     kCaptions, options),
              mrCancel);
    EXPECT_TRUE(seen);
  }
}

}  // namespace
