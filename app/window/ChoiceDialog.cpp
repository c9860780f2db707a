/*
 * Builds the message dialog by hand. TChoiceDialog lays out the icon, the message, an optional
 * detail line and one button per standard kind; it also picks the default button and maps Escape
 * and letter keys to buttons. MessageDlgWithCaptions gives the buttons the caller's captions
 * through ArrangeDialogButtons, which also resizes the dialog and places the buttons. It then
 * marks shortcut letters on those final captions, fixes the size, centres the dialog and runs it
 * modally. `buttons_` and `kinds_` run in parallel: the k-th kind belongs to the k-th button.
 */
#include "app/window/ChoiceDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "app/window/LatinShortcuts.h"
#include "app/window/Translations.h"
#include "app/windowlogic/DialogButtonLayout.h"
#include "app/windowlogic/DialogTexts.h"

namespace {

using namespace dialog_metrics;

// The shortcut letter a caption marks with "&" (lower case); empty when none.
QString ShortcutLetter(const QString& caption) {
  // Example: "Save && E&xit" skips the escaped "&&" and gives "x"; a lone "&" at the end gives
  // nothing.
  for (int i = 0; i + 1 < caption.size(); ++i) {
    if (caption.at(i) != '&') continue;
    if (caption.at(i + 1) != '&') return caption.at(i + 1).toLower();
    ++i;  // "&&" is a plain "&"
  }
  return {};
}

// Index of the caption's first letter, or -1 when it has none.
int FirstLetter(const QString& caption) {
  for (int i = 0; i < caption.size(); ++i) {
    if (caption.at(i).isLetter()) return i;
  }
  return -1;
}

QStyle::StandardPixmap IconOf(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return QStyle::SP_MessageBoxWarning;
    case TMsgDlgType::mtError:
      return QStyle::SP_MessageBoxCritical;
    case TMsgDlgType::mtInformation:
      return QStyle::SP_MessageBoxInformation;
    // Any other type gets the question icon.
    default:
      return QStyle::SP_MessageBoxQuestion;
  }
}

// The toolkit's order of the standard buttons, whatever order the caller listed them in.
std::vector<TMsgDlgBtn> InToolkitOrder(const std::vector<TMsgDlgBtn>& requested) {
  // Kinds outside these four, and repeated kinds, are dropped: {mbCancel, mbYes, mbYes} becomes
  // {mbYes, mbCancel}.
  std::vector<TMsgDlgBtn> ordered;
  for (TMsgDlgBtn kind :
       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) {
    if (std::find(requested.begin(), requested.end(), kind) != requested.end())
      ordered.push_back(kind);
  }
  return ordered;
}

}  // namespace

QString MessageBoxTitle(TMsgDlgType type) {
  const std::string title = MessageBoxTitleText(type);
  // An empty title text falls back to the application's name.
  return title.empty() ? QApplication::applicationName() : QString::fromUtf8(title.c_str());
}

TChoiceDialog::TChoiceDialog(QWidget* parent, const QString& message, TMsgDlgType type,
                             const std::vector<TMsgDlgBtn>& buttons, const TChoiceOptions& options)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("ChoiceDialog");
  setWindowTitle(MessageBoxTitle(type));
  setAccessibleName(MessageBoxTitle(type));

  auto* icon = new QLabel(this);
  icon->setObjectName("Image");
  icon->setPixmap(style()
                      ->standardIcon(IconOf(type), nullptr, this)
                      .pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()));
  icon->setGeometry(kMargin, kMargin, kIconSize, kIconSize);

  auto* text = new QLabel(message, this);
  text->setObjectName("Message");
  text->setTextFormat(Qt::PlainText);
  // The message starts to the right of the icon, with a margin on each side of the icon.
  const int textLeft = kMargin * 2 + kIconSize;
  const QSize messageSize = text->sizeHint();
  text->setGeometry(textLeft, kMargin, messageSize.width(), messageSize.height());
  QSize textSize = messageSize;
  QString description = message;
  if (!options.Detail.isEmpty()) {
    auto* detail = new QLabel(options.Detail, this);
    detail->setObjectName("Detail");
    detail->setTextFormat(Qt::PlainText);
    QFont large = detail->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.4);
    detail->setFont(large);
    const QSize detailSize = detail->sizeHint();
    // The detail sits half a margin below the message, and the text block's height runs from the
    // message's top to the detail's bottom.
    const int detailTop = kMargin + messageSize.height() + kMargin / 2;
    detail->setGeometry(textLeft, detailTop, detailSize.width(), detailSize.height());
    textSize = QSize(std::max(messageSize.width(), detailSize.width()),
                     detailTop - kMargin + detailSize.height());
    // The accessible description carries the detail as a second line.
    description += "\n" + options.Detail;
  }
  setAccessibleDescription(description);

  kinds_ = InToolkitOrder(buttons);
  for (TMsgDlgBtn kind : kinds_) AddButton(kind);

  const int n = static_cast<int>(buttons_.size());
  // Buttons start a margin below the taller of the icon and the text.
  const int buttonsTop = kMargin * 2 + std::max(kIconSize, textSize.height());
  // Example: three buttons take 3 kButtonWidth plus 2 kButtonGap; no buttons give 0, since max
  // keeps the gap count from going negative.
  const int rowWidth = n * kButtonWidth + std::max(0, n - 1) * kButtonGap;
  // Wide enough for the text beside the icon, or for the button row with a margin on each side,
  // whichever is larger; the row is then centred.
  const int width = std::max(textLeft + textSize.width(), rowWidth + kMargin) + kMargin;
  int left = (width - rowWidth) / 2;
  for (QPushButton* button : buttons_) {
    button->setGeometry(left, buttonsTop, kButtonWidth, kButtonHeight);
    left += kButtonWidth + kButtonGap;
  }
  resize(width, buttonsTop + kButtonHeight + kMargin);

  const auto hasKind = [this](TMsgDlgBtn kind) {
    return std::find(kinds_.begin(), kinds_.end(), kind) != kinds_.end();
  };
  const auto disabled = [&options](TMsgDlgBtn kind) {
    return std::find(options.Disabled.begin(), options.Disabled.end(), kind) !=
           options.Disabled.end();
  };
  for (std::size_t k = 0; k < kinds_.size(); ++k) {
    if (disabled(kinds_[k])) buttons_[k]->setEnabled(false);
  }
  // OK is the default when it is offered and enabled, otherwise Yes; an offered, enabled
  // DefaultButton wins over both. When the chosen kind is missing or disabled, as with a disabled
  // Yes beside No, no button becomes default and no focus is set here.
  TMsgDlgBtn defaultKind = hasKind(TMsgDlgBtn::mbOK) && !disabled(TMsgDlgBtn::mbOK)
                               ? TMsgDlgBtn::mbOK
                               : TMsgDlgBtn::mbYes;
  if (options.DefaultButton && hasKind(*options.DefaultButton) && !disabled(*options.DefaultButton))
    defaultKind = *options.DefaultButton;
  for (std::size_t k = 0; k < kinds_.size(); ++k) {
    if (kinds_[k] == defaultKind && buttons_[k]->isEnabled()) defaultButton_ = buttons_[k];
  }
  if (defaultButton_) {
    defaultButton_->setDefault(true);
    defaultButton_->setFocus();
  }
}

void TChoiceDialog::AddButton(TMsgDlgBtn kind) {
  auto* button = new QPushButton(StandardButtonCaption(kind), this);
  // A focused button becomes the one Enter presses, so the focus ring and Enter never disagree.
  button->setAutoDefault(true);
  const int result = ModalResultOf(kind);
  // Each button ends the dialog with its kind's modal result, which exec then returns.
  connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
  buttons_.push_back(button);
}

QPushButton* TChoiceDialog::EscapeButton() const {
  // Cancel first, then No, then OK; when none of them is offered, keyPressEvent falls back to
  // mrCancel.
  for (TMsgDlgBtn wanted : {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK}) {
    for (std::size_t k = 0; k < kinds_.size(); ++k) {
      if (kinds_[k] == wanted) return buttons_[k];
    }
  }
  return nullptr;
}

void TChoiceDialog::AddShortcutLetters() {
  // Letters already taken, lower-cased, in button order.
  QString used;
  for (QPushButton* button : buttons_) {
    const QString caption = button->text();
    // A caption that marks its own letter keeps it, and that letter is reserved against later
    // buttons.
    if (caption.contains('&')) {
      used += ShortcutLetter(caption);
      continue;
    }
    const int first = FirstLetter(caption);
    // Example: "Yes" then "Yet" give "&Yes" and an unchanged "Yet"; a caption without letters is
    // left as it is.
    if (first < 0 || used.contains(caption.at(first).toLower())) continue;
    used += caption.at(first).toLower();
    button->setText(caption.left(first) + '&' + caption.mid(first));
  }
}

QPushButton* TChoiceDialog::ButtonForLetter(const QString& text) const {
  if (text.size() != 1 || !text.at(0).isLetter()) return nullptr;
  // With the Latin layout active the key's text is Latin ("v" for "В"): read it as the letter
  // it stands for among this dialog's own letters.
  QString letters;
  // The buttons' shortcut letters, upper-cased, are what LetterFor chooses among for a Latin key.
  for (QPushButton* button : buttons_) letters += ShortcutLetter(button->text()).toUpper();
  const QChar latin = text.at(0).toUpper();
  const QChar own = latin.unicode() >= 'A' && latin.unicode() <= 'Z'
                        ? TLatinShortcuts::LetterFor(letters, Qt::Key_A + (latin.unicode() - 'A'))
                        : QChar();
  // Without a mapped letter, the typed character itself is matched, lower-cased, so Shift makes no
  // difference.
  const QString letter = own.isNull() ? text.toLower() : QString(own).toLower();
  for (QPushButton* button : buttons_) {
    // Only an enabled button answers to its letter.
    if (button->isEnabled() && ShortcutLetter(button->text()) == letter) return button;
  }
  return nullptr;
}

void TChoiceDialog::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  // Escape with any modifier goes to QDialog's handling.
  if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
    if (QPushButton* button = EscapeButton()) {
      button->click();
    } else {
      done(mrCancel);
    }
    return;
  }
  // The letter alone, as in the platform's message boxes, or with Alt where the window's
  // shortcut did not reach the button.
  if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier ||
      modifiers == Qt::AltModifier) {
    if (QPushButton* button = ButtonForLetter(event->text())) {
      button->setFocus(Qt::ShortcutFocusReason);
      button->click();
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

void ArrangeDialogButtons(QDialog& dialog, const std::vector<QPushButton*>& buttons,
                          const QStringList& captions) {
  // With no buttons, nothing is measured or resized.
  if (buttons.empty()) return;
  std::vector<std::string> given;
  for (const QString& caption : captions) given.push_back(caption.toStdString());
  std::vector<std::string> standard;
  TDialogButtonsInput input;
  for (QPushButton* button : buttons) {
    standard.push_back(button->text().toStdString());
    // The buttons' current tops go to the layout, along with their standard captions.
    input.ButtonTops.push_back(button->y());
  }
  const std::vector<std::string> own = ButtonCaptions(standard, given);
  // The caption measured is the one LongestCaptionIndex picks from the caller's captions when any
  // were given, else from the captions the buttons will show. Its width and the font's line height
  // go into the layout.
  const int longest = LongestCaptionIndex(given.empty() ? own : given);
  const QString measured = QString::fromStdString(given.empty() ? own[longest] : given[longest]);
  const QFontMetrics metrics(dialog.font());
  input.TextWidth = metrics.horizontalAdvance(measured);
  input.TextHeight = metrics.height();
  input.DialogWidth = dialog.width();
  input.DialogHeight = dialog.height();

  const TDialogButtonsLayout layout = ArrangeButtonGeometry(input);
  // The k-th button takes the k-th rectangle and the k-th final caption.
  dialog.resize(layout.DialogWidth, layout.DialogHeight);
  for (std::size_t k = 0; k < buttons.size(); ++k) {
    const TButtonRect& r = layout.Buttons[k];
    buttons[k]->setGeometry(r.Left, r.Top, r.Width, r.Height);
    buttons[k]->setText(QString::fromStdString(own[k]));
  }
}

int MessageDlgWithCaptions(QWidget* parent, const QString& message, TMsgDlgType type,
                           const std::vector<TMsgDlgBtn>& buttons, const QStringList& captions,
                           const TChoiceOptions& options) {
  TChoiceDialog dialog(parent, message, type, buttons, options);
  // Captions are set before the shortcut letters are marked, so the letters go into the captions
  // shown; the size is fixed only once the layout has resized the dialog.
  ArrangeDialogButtons(dialog, dialog.Buttons(), captions);
  dialog.AddShortcutLetters();
  dialog.setFixedSize(dialog.size());
  // Centred on the available area of the dialog's screen, when it has one.
  if (const QScreen* screen = dialog.screen()) {
    const QRect area = screen->availableGeometry();
    dialog.move(area.center() - dialog.rect().center());
  }
  // The close box rejects the dialog, which answers Cancel whichever buttons it shows.
  const int result = dialog.exec();
  return result == QDialog::Rejected ? mrCancel : result;
}
