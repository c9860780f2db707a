#include "app/window/FocusFrame.h"

#include <QAbstractScrollArea>

void ShowFocusFrame(QAbstractScrollArea* pane) {
  // Both states are drawn by the style sheet, so the frame keeps its place and only its colour
  // and weight change; the selector names the pane's own class, so its cells keep theirs.
  const QString type = QString::fromLatin1(pane->metaObject()->className());
  pane->setStyleSheet(QStringLiteral("%1 { border: 2px solid palette(mid); }"
                                     " %1:focus { border: 2px solid palette(highlight); }")
                          .arg(type));
}
