#pragma once

#include <QLineEdit>

// eRecieptNo: the receipt-number field. Its text is selected whenever it takes the focus, so a
// new number typed replaces the last one instead of joining it; it is as wide as ten digits and
// takes digits only (inputRejected says when something else was refused).
class TRecieptNoEdit : public QLineEdit {
 public:
  explicit TRecieptNoEdit(QWidget* parent);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The focus here, the text selected (the keyboard's way to the field from anywhere).
  void TakeFocus();

 protected:
  void focusInEvent(QFocusEvent* event) override;
};
