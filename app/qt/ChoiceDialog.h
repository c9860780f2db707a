#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

#include "app/MainView.h"

class QPushButton;

// The message dialog with caller-supplied button captions: the type's icon, the message, one push
// button per requested standard button in the order Yes, No, OK, Cancel. Enter presses OK (else
// Yes); Escape presses Cancel (else No, else OK); the close box gives Cancel's code.
class TChoiceDialog : public QDialog {
 public:
  TChoiceDialog(QWidget* parent, const QString& message, TMsgDlgType type,
                const std::vector<TMsgDlgBtn>& buttons);

  const std::vector<QPushButton*>& Buttons() const { return buttons_; }
  QPushButton* DefaultButton() const { return defaultButton_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void AddButton(TMsgDlgBtn kind);
  QPushButton* EscapeButton() const;

  std::vector<QPushButton*> buttons_;
  std::vector<TMsgDlgBtn> kinds_;
  QPushButton* defaultButton_ = nullptr;
};

// Gives the dialog's push buttons the captions (the k-th button the k-th caption, a missing or
// blank one keeps the standard caption) and sizes and places them to fit: one row of equal buttons
// centred in the dialog, or a column when they grow wider than 150 pixels.
void ArrangeDialogButtons(QDialog& dialog, const std::vector<QPushButton*>& buttons,
                          const QStringList& captions);

// Shows the dialog modally and returns the pressed button's code (mrYes 6, mrNo 7, mrOk 1,
// mrCancel 2).
int MessageDlgWithCaptions(QWidget* parent, const QString& message, TMsgDlgType type,
                           const std::vector<TMsgDlgBtn>& buttons, const QStringList& captions);
