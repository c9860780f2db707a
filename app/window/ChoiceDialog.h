#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "app/desk/MainView.h"

class QPushButton;

// What a caller may add to the plain dialog.
struct TChoiceOptions {
  // The button that takes the first focus and answers Enter until the focus moves; none: OK when
  // offered, else Yes.
  std::optional<TMsgDlgBtn> DefaultButton;
  // Buttons shown but not pressable (by click, Enter, letter or focus); a disabled default falls
  // back as if none were named.
  std::vector<TMsgDlgBtn> Disabled;
  // A line in large type under the message (the amount a refund pays back); empty: none.
  QString Detail;
};

// The message dialog with caller-supplied button captions: the type's icon and Bulgarian title,
// the message, one push button per requested standard button in the order Yes, No, OK, Cancel.
// Enter presses the button that has the focus, as in the platform's own message boxes; the first
// focus is on the default button. Escape presses Cancel (else No, else OK); the close box gives
// Cancel's code. Each button's caption gets its first letter as a shortcut (underlined) unless an
// earlier button has that letter; the letter alone or with Alt presses it.
class TChoiceDialog : public QDialog {
 public:
  TChoiceDialog(QWidget* parent, const QString& message, TMsgDlgType type,
                const std::vector<TMsgDlgBtn>& buttons, const TChoiceOptions& options = {});

  const std::vector<QPushButton*>& Buttons() const { return buttons_; }
  QPushButton* DefaultButton() const { return defaultButton_; }
  // Marks the shortcut letters in the captions the buttons show now.
  void AddShortcutLetters();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void AddButton(TMsgDlgBtn kind);
  QPushButton* EscapeButton() const;
  QPushButton* ButtonForLetter(const QString& text) const;

  std::vector<QPushButton*> buttons_;
  std::vector<TMsgDlgBtn> kinds_;
  QPushButton* defaultButton_ = nullptr;
};

// The title of a message box of this type ("Грешка", "Потвърждение", "Информация", ...).
QString MessageBoxTitle(TMsgDlgType type);

// Gives the dialog's push buttons the captions (the k-th button the k-th caption, a missing or
// blank one keeps the standard caption) and sizes and places them to fit: one row of equal buttons
// centred in the dialog, or a column when they grow wider than 150 pixels.
void ArrangeDialogButtons(QDialog& dialog, const std::vector<QPushButton*>& buttons,
                          const QStringList& captions);

// Shows the dialog modally and returns the pressed button's code (mrYes 6, mrNo 7, mrOk 1,
// mrCancel 2).
int MessageDlgWithCaptions(QWidget* parent, const QString& message, TMsgDlgType type,
                           const std::vector<TMsgDlgBtn>& buttons, const QStringList& captions,
                           const TChoiceOptions& options = {});
