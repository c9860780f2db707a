#pragma once

#include <QComboBox>

// The port list. On Linux the toolkit's accessible combo box gives its current item as its name,
// so a screen reader would say "COM2" and nothing of what it is; this one is named by its
// caption (its accessible name) and gives the port as its value.
class TPortCombo : public QComboBox {
  Q_OBJECT

 public:
  explicit TPortCombo(QWidget* parent);
};
