/*
 * Gives TPortCombo its own accessible interface. A factory, installed once on first construction,
 * answers only for this class and reports the accessible name as Name and the current text as
 * Value. Each index change then raises a value-change event.
 */
#include "app/window/PortCombo.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class TPortComboAccessible : public QAccessibleWidget {
 public:
  explicit TPortComboAccessible(QComboBox* combo)
      : QAccessibleWidget(combo, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    const auto* combo = static_cast<const QComboBox*>(widget());
    if (t == QAccessible::Name) return combo->accessibleName();
    if (t == QAccessible::Value) return combo->currentText();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* PortComboFactory(const QString& className, QObject* object) {
  if (className != QLatin1String(TPortCombo::staticMetaObject.className())) return nullptr;
  return new TPortComboAccessible(static_cast<QComboBox*>(object));
}

}  // namespace

TPortCombo::TPortCombo(QWidget* parent) : QComboBox(parent) {
  // The static local runs installFactory once per process, however many combos are built; the
  // comma expression gives the void call a value to initialise it with.
  static const bool installed = (QAccessible::installFactory(PortComboFactory), true);
  (void)installed;
  // A screen reader hears the port that is chosen now.
  connect(this, &QComboBox::currentIndexChanged, this, [this] {
    QAccessibleValueChangeEvent event(this, currentText());
    QAccessible::updateAccessibility(&event);
  });
}
