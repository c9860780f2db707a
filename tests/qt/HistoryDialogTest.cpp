// The history list as a manager closing the day uses it: sorted by value, amounts to the right,
// a day chosen with its total, every control named for a screen reader and reached by keyboard,
// and the rows shown saved as CSV (or the failure told).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <vector>

#include "QtTestSupport.h"
#include "app/window/HistoryDialog.h"
#include "refund/HistoryCsv.h"
#include "register/RefundAttempt.h"

namespace {

refreg::RefundAttempt Attempt(int32_t receiptNo, const char* startedAt, char reason,
                              int64_t paidBackCents,
                              refreg::AttemptState state = refreg::AttemptState::Closed) {
  refreg::RefundAttempt a;
  a.ReceiptFmin = "50123456";
  a.ReceiptNo = receiptNo;
  a.StartedAt = startedAt;
  a.Reason = reason;
  a.PaidBackCents = paidBackCents;
  a.State = state;
  return a;
}

// Two refunds today (12 January 2027), two on 13 December: as text, "12.01.2027" sorts before
// "13.12.2026" and "100.00 EUR" before "9.00 EUR".
THistoryList TwoDays() {
  return MakeHistoryList(
      {Attempt(1010, "2027-01-12 09:00:00", 'R', 900),
       Attempt(1009, "2027-01-12 08:00:00", 'T', 10000),
       Attempt(1006, "2026-12-13 10:00:00", 'O', 1000),
       Attempt(1004, "2026-12-13 09:00:00", 'R', 250, refreg::AttemptState::InDoubt)},
      {2027, 1, 12});
}

std::vector<int> ShownReceipts(const THistoryDialog& d) {
  std::vector<int> numbers;
  for (int r = 0; r < d.Table->rowCount(); ++r)
    if (!d.Table->isRowHidden(r)) numbers.push_back(d.Table->item(r, hcReceipt)->text().toInt());
  return numbers;
}

void ChooseDay(THistoryDialog& d, const QString& day) {
  const int index = d.Day->findData(day);
  ASSERT_GE(index, 0) << day.toStdString();
  d.Day->setCurrentIndex(index);
}

void SendKey(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(to, &release);
}

QString AccessibleText(QWidget* w, QAccessible::Text t = QAccessible::Name) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
  return face ? face->text(t) : QString();
}

class HistoryDialog : public ::testing::Test {
 protected:
  void SetUp() override { TestApp(); }
};

TEST_F(HistoryDialog, ColumnsSortByValueAndAmountsStandRight) {
  THistoryDialog d(nullptr, TwoDays());
  ChooseDay(d, "");
  // Opened newest first.
  EXPECT_EQ(ShownReceipts(d), (std::vector<int>{1010, 1009, 1006, 1004}));
  const struct {
    THistoryColumn column;
    Qt::SortOrder order;
    std::vector<int> receipts;
  } cases[] = {
      {hcPaidBack, Qt::AscendingOrder, {1004, 1010, 1006, 1009}},
      {hcPaidBack, Qt::DescendingOrder, {1009, 1006, 1010, 1004}},
      {hcDate, Qt::AscendingOrder, {1004, 1006, 1009, 1010}},
      {hcReceipt, Qt::DescendingOrder, {1010, 1009, 1006, 1004}},
  };
  for (const auto& c : cases) {
    d.Table->sortByColumn(c.column, c.order);  // what a click on the heading does
    EXPECT_EQ(ShownReceipts(d), c.receipts) << c.column << " " << c.order;
  }
  // Rows a day hides stay hidden when the sort moves them.
  ChooseDay(d, "2027-01-12");
  d.Table->sortByColumn(hcPaidBack, Qt::DescendingOrder);
  EXPECT_EQ(ShownReceipts(d), (std::vector<int>{1009, 1010}));
  d.Table->sortByColumn(hcDate, Qt::AscendingOrder);
  EXPECT_EQ(ShownReceipts(d), (std::vector<int>{1009, 1010}));
  ChooseDay(d, "");

  for (int r = 0; r < d.Table->rowCount(); ++r)
    EXPECT_TRUE(d.Table->item(r, hcPaidBack)->textAlignment() & Qt::AlignRight) << r;
  EXPECT_TRUE(d.Table->horizontalHeaderItem(hcPaidBack)->textAlignment() & Qt::AlignRight);
  EXPECT_FALSE(d.Table->item(0, hcReason)->textAlignment() & Qt::AlignRight);

  // Enter on a row gives that row's receipt, wherever sorting put it.
  d.Table->sortByColumn(hcPaidBack, Qt::AscendingOrder);
  d.Table->setCurrentCell(1, 0);
  SendKey(d.Table, Qt::Key_Return);
  EXPECT_EQ(d.Chosen(), 1010);
}

TEST_F(HistoryDialog, TheDayChosenNarrowsTheRowsAndGivesItsTotal) {
  THistoryDialog d(nullptr, TwoDays());
  // Opens on today for the manager closing the day.
  EXPECT_EQ(d.Day->currentData().toString(), "2027-01-12");
  EXPECT_EQ(d.Day->currentText(), "12.01.2027 (днес)");
  EXPECT_EQ(ShownReceipts(d), (std::vector<int>{1010, 1009}));
  EXPECT_EQ(d.TotalLabel->text(),
            "Общо за 12.01.2027 (приключени: 2): 109.00 EUR — Опер.грешка: 0.00 EUR; "
            "Връщане: 9.00 EUR; Промяна дан.осн.: 100.00 EUR");

  ChooseDay(d, "2026-12-13");
  EXPECT_EQ(ShownReceipts(d), (std::vector<int>{1006, 1004}));
  EXPECT_TRUE(d.TotalLabel->text().startsWith("Общо за 13.12.2026 (приключени: 1): 10.00 EUR"))
      << d.TotalLabel->text().toStdString();
  // The number typed narrows the rows further; the day's total stays the day's.
  d.Filter->setText("1004");
  EXPECT_EQ(ShownReceipts(d), (std::vector<int>{1004}));
  EXPECT_TRUE(d.TotalLabel->text().contains("10.00 EUR"));
  d.Filter->clear();

  ChooseDay(d, "");
  EXPECT_EQ(ShownReceipts(d), (std::vector<int>{1010, 1009, 1006, 1004}));
  EXPECT_TRUE(d.TotalLabel->text().startsWith("Общо за всички дни (приключени: 3): 119.00 EUR"));
  EXPECT_TRUE(d.EmptyLabel->isHidden());

  // A today without refunds: no row, and the list says why.
  THistoryList later = TwoDays();
  later.Today = "2027-01-13";
  THistoryDialog quiet(nullptr, later);
  EXPECT_EQ(ShownReceipts(quiet), std::vector<int>{});
  EXPECT_FALSE(quiet.EmptyLabel->isHidden());
  EXPECT_EQ(quiet.EmptyLabel->text(), "Няма сторно бележки за 13.01.2027.");
  EXPECT_TRUE(quiet.TotalLabel->text().startsWith("Общо за 13.01.2027 (приключени: 0): 0.00 EUR"));
}

TEST_F(HistoryDialog, EveryControlIsNamedAndReachedByKeyboard) {
  THistoryDialog d(nullptr, TwoDays());
  int asked = 0;
  d.AskFileName = [&] {
    ++asked;
    return QString();
  };
  d.show();
  ASSERT_TRUE(SpinUntil([&] { return d.isVisible(); }));
  for (QWidget* w : d.findChildren<QWidget*>()) {
    const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                         qobject_cast<QPushButton*>(w) || qobject_cast<QTableWidget*>(w) ||
                         (qobject_cast<QLabel*>(w) && w->isVisible());
    if (!control || w->parentWidget() != &d) continue;
    EXPECT_FALSE(AccessibleText(w).isEmpty())
        << w->metaObject()->className() << " " << w->objectName().toStdString();
  }
  // The values go with their captions: in the name, or as the day list's value beside its name.
  EXPECT_TRUE(AccessibleText(d.TotalLabel).contains("109.00 EUR"));
  EXPECT_EQ(AccessibleText(d.Day), "Ден");
  EXPECT_EQ(AccessibleText(d.Day, QAccessible::Value), "12.01.2027 (днес)");
  ChooseDay(d, "2026-12-13");
  EXPECT_TRUE(AccessibleText(d.TotalLabel).contains("10.00 EUR"));
  EXPECT_EQ(AccessibleText(d.Day, QAccessible::Value), "13.12.2026");

  // Alt with the letters of the captions, here in the Latin layout: Д is D, Н is N, З is Z.
  SendKey(d.Table, Qt::Key_D, Qt::AltModifier, "d");
  EXPECT_EQ(d.focusWidget(), d.Day);
  SendKey(d.Day, Qt::Key_N, Qt::AltModifier, "n");
  EXPECT_EQ(d.focusWidget(), d.Filter);
  SendKey(d.Filter, Qt::Key_Z, Qt::AltModifier, "z");
  EXPECT_TRUE(SpinUntil([&] { return asked == 1; }, 2000));
  // Enter on the focused button presses it (and chooses no row).
  d.SaveButton->setFocus();
  SendKey(d.SaveButton, Qt::Key_Return);
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(d.isVisible());
  SendKey(d.Table, Qt::Key_Escape);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_EQ(d.Chosen(), 0);
}

TEST_F(HistoryDialog, SavesTheRowsShownAndTellsAFailure) {
  const THistoryList list = TwoDays();
  THistoryDialog d(nullptr, list);
  ChooseDay(d, "");
  d.Table->sortByColumn(hcPaidBack, Qt::AscendingOrder);
  d.Filter->setText("100");  // 1010 leaves

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("day.csv");
  d.AskFileName = [&] { return path; };
  d.SaveButton->click();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The rows as shown: sorted by amount, without the one the number hides.
  EXPECT_EQ(file.readAll().toStdString(), HistoryCsv(list, {3, 2, 1}));
  EXPECT_TRUE(d.SavedLabel->text().contains("3")) << d.SavedLabel->text().toStdString();

  // A folder that does not exist: the operator reads why, in Bulgarian, and nothing is made.
  QString told;
  WhenModal([&](QWidget* box) {
    for (QLabel* label : box->findChildren<QLabel*>()) told += label->text();
    qobject_cast<QDialog*>(box)->reject();
  });
  const QString missing = dir.filePath("no-such-folder/day.csv");
  EXPECT_FALSE(d.SaveTo(missing));
  EXPECT_TRUE(told.contains("Историята не е записана във файла")) << told.toStdString();
  EXPECT_TRUE(told.contains("no-such-folder"));
  EXPECT_FALSE(QFile::exists(missing));
  EXPECT_TRUE(d.SavedLabel->isHidden());
}

}  // namespace
