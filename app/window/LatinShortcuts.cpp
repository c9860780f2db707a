/*
 * Lets Alt with a Latin key press a window's shortcuts whose captions mark Cyrillic letters with
 * "&". An application-wide event filter sees key presses bound for the window's widgets and
 * gathers the marked letters of its visible, enabled buttons, buddied labels and menu-bar menus.
 * LetterFor maps the key to one of those letters, and Trigger walks the same controls again to act
 * on the first one marked with it.
 */
#include "app/window/LatinShortcuts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QWidget>

#include "app/desk/ShortcutLetters.h"

// A trailing "&" marks nothing, and "&&" is skipped whole: "A&&B" gives null, while "&&&Д" gives
// "Д".
QChar MnemonicLetter(const QString& caption) {
  for (int i = 0; i + 1 < caption.size(); ++i) {
    if (caption.at(i) != '&') continue;
    if (caption.at(i + 1) != '&') return caption.at(i + 1).toUpper();
    ++i;  // "&&" is a plain "&"
  }
  return {};
}

QChar TLatinShortcuts::LetterFor(const QString& letters, int key) {
  if (key < Qt::Key_A || key > Qt::Key_Z) return {};
  std::u32string window;
  for (QChar letter : letters) window += static_cast<char32_t>(letter.unicode());
  const auto keys = LatinShortcutKeys(window);
  // The key code's offset from Qt::Key_A gives the Latin letter, so Qt::Key_C looks up 'C'.
  const auto found = keys.find(static_cast<char>('A' + (key - Qt::Key_A)));
  return found == keys.end() ? QChar() : QChar(static_cast<char16_t>(found->second));
}

TLatinShortcuts::TLatinShortcuts(QWidget* window) : QObject(window), window_(window) {
  // Keys go to whichever child has the focus: watch them all on their way.
  qApp->installEventFilter(this);
}

namespace {

// Buttons come before labels and labels before menus; a callback returning true stops the walk, so
// the first control marked with a letter wins. Controls of another top-level window are skipped.
template <typename Each>
void ForEachShortcut(QWidget* window, Each each) {
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
    if (button->window() == window && button->isVisible() && button->isEnabled())
      if (each(MnemonicLetter(button->text()), [button] { button->animateClick(); })) return;
  for (QLabel* label : window->findChildren<QLabel*>()) {
    QWidget* buddy = label->buddy();
    if (label->window() == window && label->isVisible() && buddy && buddy->isEnabled())
      if (each(MnemonicLetter(label->text()),
               [buddy] { buddy->setFocus(Qt::ShortcutFocusReason); }))
        return;
  }
  for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
    if (bar->window() != window || !bar->isEnabled()) continue;
    for (QAction* menu : bar->actions())
      if (menu->isEnabled() && menu->isVisible())
        if (each(MnemonicLetter(menu->text()), [bar, menu] { bar->setActiveAction(menu); })) return;
  }
}

}  // namespace

bool TLatinShortcuts::Trigger(QChar letter) {
  bool done = false;
  ForEachShortcut(window_, [&](QChar own, const auto& act) {
    if (own != letter) return false;
    act();
    done = true;
    return true;
  });
  return done;
}

bool TLatinShortcuts::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != window_) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // Only Alt alone, keypad aside, counts: Alt+Shift or Ctrl+Alt pass on untouched.
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return false;
  QString letters;
  ForEachShortcut(window_, [&](QChar own, const auto&) {
    if (!own.isNull()) letters += own;
    return false;
  });
  const QChar letter = LetterFor(letters, key->key());
  // The key is eaten only when a control acted; otherwise it goes on to its widget.
  return !letter.isNull() && Trigger(letter);
}
