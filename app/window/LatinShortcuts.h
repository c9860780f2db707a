#pragma once

#include <QObject>
#include <QString>

class QWidget;

// The shortcut letter a caption marks with "&", upper case; null when it marks none.
QChar MnemonicLetter(const QString& caption);

// Makes the Alt+letter shortcuts of a window answer with the Latin layout active too: Alt+S
// presses "&Сторниране" as Alt+С does. The shortcuts are the "&" letters of the window's own
// buttons, labels with a buddy and menu-bar menus, read when a key comes, so captions may change.
// A key the toolkit's own shortcuts took never reaches it; it acts only on keys they left.
class TLatinShortcuts : public QObject {
 public:
  explicit TLatinShortcuts(QWidget* window);

  // The Cyrillic letter a Latin key (Qt::Key_A ... Qt::Key_Z) stands for among these letters;
  // null when it stands for none.
  static QChar LetterFor(const QString& letters, int key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Trigger(QChar letter);

  QWidget* window_;
};
