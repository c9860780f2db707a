#include "app/window/RecieptNoEdit.h"

#include <QFocusEvent>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

namespace {

constexpr int kDigits = 10;  // the largest receipt number has ten digits

}  // namespace

TRecieptNoEdit::TRecieptNoEdit(QWidget* parent) : QLineEdit(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // A receipt number is digits: a letter typed or a paste with anything else is refused whole
  // (a paste cut short would search another receipt), and the window says why.
  setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this));
}

QSize TRecieptNoEdit::sizeHint() const {
  // Ten digits and a little room, in the field's own font and frame.
  const QFontMetrics metrics(font());
  const int text = metrics.horizontalAdvance(QString(kDigits + 1, QChar('0')));
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QSize contents(text + textMargins().left() + textMargins().right() + 4,
                       QLineEdit::sizeHint().height());
  return style()
      ->sizeFromContents(QStyle::CT_LineEdit, &option, contents, this)
      .expandedTo(QSize(0, QLineEdit::sizeHint().height()));
}

QSize TRecieptNoEdit::minimumSizeHint() const {
  return sizeHint();
}

void TRecieptNoEdit::TakeFocus() {
  setFocus(Qt::ShortcutFocusReason);
  selectAll();
}

void TRecieptNoEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  selectAll();
  // A mouse click that gave the focus places the cursor after this event; select once it has.
  if (event->reason() == Qt::MouseFocusReason)
    QTimer::singleShot(0, this, [this] {
      if (hasFocus()) selectAll();
    });
}
