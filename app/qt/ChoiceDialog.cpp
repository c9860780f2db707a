/*
 * Builds a modal message box with standard buttons whose captions the caller may replace. The
 * constructor lays out the icon, the plain-text message and one row of fixed-size buttons in Yes,
 * No, OK, Cancel order, and marks OK, or else Yes, as the default. ArrangeDialogButtons then gives
 * the buttons their captions and moves them to the geometry worked out from the longest caption.
 * MessageDlgWithCaptions runs both steps, fixes the size, centres the box on its screen and turns
 * the result of exec into a modal-result code. Each button ends the dialog with its own code
 * through done.
 */
#include "app/qt/ChoiceDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "app/qt/DialogButtonLayout.h"

namespace {

constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kStandardButtonWidth = 75;
constexpr int kStandardButtonHeight = 25;
constexpr int kButtonGap = 8;

QString StandardCaption(TMsgDlgBtn kind) {
  switch (kind) {
    case TMsgDlgBtn::mbYes:
      return QStringLiteral("&Yes");
    case TMsgDlgBtn::mbNo:
      return QStringLiteral("&No");
    case TMsgDlgBtn::mbOK:
      return QStringLiteral("OK");
    case TMsgDlgBtn::mbCancel:
      return QStringLiteral("Cancel");
  }
  return {};
}

QString TitleOf(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return QStringLiteral("Warning");
    case TMsgDlgType::mtError:
      return QStringLiteral("Error");
    case TMsgDlgType::mtInformation:
      return QStringLiteral("Information");
    case TMsgDlgType::mtConfirmation:
      return QStringLiteral("Confirm");
    case TMsgDlgType::mtCustom:
      break;
  }
  // mtCustom has no title of its own and takes the application's display name.
  return QApplication::applicationDisplayName();
}

QStyle::StandardPixmap IconOf(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return QStyle::SP_MessageBoxWarning;
    case TMsgDlgType::mtError:
      return QStyle::SP_MessageBoxCritical;
    case TMsgDlgType::mtInformation:
      return QStyle::SP_MessageBoxInformation;
    default:
      // mtConfirmation and mtCustom both show the question icon.
      return QStyle::SP_MessageBoxQuestion;
  }
}

// The toolkit's order of the standard buttons, whatever order the caller listed them in.
std::vector<TMsgDlgBtn> InToolkitOrder(const std::vector<TMsgDlgBtn>& requested) {
  std::vector<TMsgDlgBtn> ordered;
  for (TMsgDlgBtn kind :
       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) {
    // A button listed twice still gets one push button, and the caller's order is ignored.
    if (std::find(requested.begin(), requested.end(), kind) != requested.end())
      ordered.push_back(kind);
  }
  return ordered;
}

}  // namespace

TChoiceDialog::TChoiceDialog(QWidget* parent, const QString& message, TMsgDlgType type,
                             const std::vector<TMsgDlgBtn>& buttons)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("ChoiceDialog");
  setWindowTitle(TitleOf(type));

  auto* icon = new QLabel(this);
  icon->setObjectName("Image");
  icon->setPixmap(style()->standardIcon(IconOf(type), nullptr, this).pixmap(kIconSize, kIconSize));
  icon->setGeometry(kMargin, kMargin, kIconSize, kIconSize);

  auto* text = new QLabel(message, this);
  text->setObjectName("Message");
  text->setTextFormat(Qt::PlainText);
  const QSize textSize = text->sizeHint();
  // The text starts after the icon and two margins: 12 * 2 + 32 = 56 pixels.
  const int textLeft = kMargin * 2 + kIconSize;
  text->setGeometry(textLeft, kMargin, textSize.width(), textSize.height());

  kinds_ = InToolkitOrder(buttons);
  for (TMsgDlgBtn kind : kinds_) AddButton(kind);

  const int n = static_cast<int>(buttons_.size());
  const int buttonsTop = kMargin * 2 + std::max(kIconSize, textSize.height());
  // Three buttons: 3 * 75 + 2 * 8 = 241 pixels.
  const int rowWidth = n * kStandardButtonWidth + std::max(0, n - 1) * kButtonGap;
  // The width is whichever is wider, the text's right edge or the button row plus one margin, plus
  // a right margin. Text 200 wide with three buttons: max(256, 253) + 12 = 268, so the row starts
  // at (268 - 241) / 2 = 13.
  const int width = std::max(textLeft + textSize.width(), rowWidth + kMargin) + kMargin;
  int left = (width - rowWidth) / 2;
  for (QPushButton* button : buttons_) {
    button->setGeometry(left, buttonsTop, kStandardButtonWidth, kStandardButtonHeight);
    left += kStandardButtonWidth + kButtonGap;
  }
  resize(width, buttonsTop + kStandardButtonHeight + kMargin);

  const auto hasKind = [this](TMsgDlgBtn kind) {
    return std::find(kinds_.begin(), kinds_.end(), kind) != kinds_.end();
  };
  // With neither OK nor Yes offered, defaultButton_ stays null and no button is the default.
  const TMsgDlgBtn defaultKind = hasKind(TMsgDlgBtn::mbOK) ? TMsgDlgBtn::mbOK : TMsgDlgBtn::mbYes;
  for (std::size_t k = 0; k < kinds_.size(); ++k) {
    if (kinds_[k] == defaultKind) defaultButton_ = buttons_[k];
  }
  if (defaultButton_) {
    defaultButton_->setDefault(true);
    defaultButton_->setFocus();
  }
}

void TChoiceDialog::AddButton(TMsgDlgBtn kind) {
  auto* button = new QPushButton(StandardCaption(kind), this);
  // Enter always presses the default button, never merely the focused one.
  button->setAutoDefault(false);
  const int result = ModalResultOf(kind);
  // The button's modal result becomes the return value of exec, so the caller gets 6, 7, 1 or 2
  // directly.
  connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
  buttons_.push_back(button);
}

QPushButton* TChoiceDialog::EscapeButton() const {
  // Escape looks for Cancel, then No, then OK; it never presses Yes.
  for (TMsgDlgBtn wanted : {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK}) {
    for (std::size_t k = 0; k < kinds_.size(); ++k) {
      if (kinds_[k] == wanted) return buttons_[k];
    }
  }
  return nullptr;
}

void TChoiceDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (QPushButton* button = EscapeButton()) {
      button->click();
    } else {
      // With only Yes offered, Escape still ends the dialog with mrCancel.
      done(mrCancel);
    }
    return;
  }
  // Enter and every other key go to QDialog, which presses the default button on Enter.
  QDialog::keyPressEvent(event);
}

void ArrangeDialogButtons(QDialog& dialog, const std::vector<QPushButton*>& buttons,
                          const QStringList& captions) {
  if (buttons.empty()) return;
  std::vector<std::string> given;
  for (const QString& caption : captions) given.push_back(caption.toStdString());
  std::vector<std::string> standard;
  TDialogButtonsInput input;
  for (QPushButton* button : buttons) {
    // The standard captions are read here, before setText below replaces them.
    standard.push_back(button->text().toStdString());
    input.ButtonTops.push_back(button->y());
  }
  const std::vector<std::string> own = ButtonCaptions(standard, given);
  // The longest caller caption is measured; when no captions are given, the longest resolved
  // caption is measured instead.
  const int longest = LongestCaptionIndex(given.empty() ? own : given);
  const QString measured = QString::fromStdString(given.empty() ? own[longest] : given[longest]);
  const QFontMetrics metrics(dialog.font());
  input.TextWidth = metrics.horizontalAdvance(measured);
  input.TextHeight = metrics.height();
  input.DialogWidth = dialog.width();
  input.DialogHeight = dialog.height();

  const TDialogButtonsLayout layout = ArrangeButtonGeometry(input);
  dialog.resize(layout.DialogWidth, layout.DialogHeight);
  for (std::size_t k = 0; k < buttons.size(); ++k) {
    const TButtonRect& r = layout.Buttons[k];
    // layout.Buttons is read by the same index as buttons, so its k-th rectangle is the k-th push
    // button.
    buttons[k]->setGeometry(r.Left, r.Top, r.Width, r.Height);
    buttons[k]->setText(QString::fromStdString(own[k]));
  }
}

int MessageDlgWithCaptions(QWidget* parent, const QString& message, TMsgDlgType type,
                           const std::vector<TMsgDlgBtn>& buttons, const QStringList& captions) {
  TChoiceDialog dialog(parent, message, type, buttons);
  ArrangeDialogButtons(dialog, dialog.Buttons(), captions);
  // Freezes the size worked out above so the box cannot be resized.
  dialog.setFixedSize(dialog.size());
  if (const QScreen* screen = dialog.screen()) {
    const QRect area = screen->availableGeometry();
    // Centres on the screen's available area, not on the parent window.
    dialog.move(area.center() - dialog.rect().center());
  }
  // The close box rejects the dialog, which answers Cancel whichever buttons it shows.
  const int result = dialog.exec();
  // The close box gives QDialog::Rejected, which is 0 and so no button's code; it is mapped to
  // mrCancel.
  return result == QDialog::Rejected ? mrCancel : result;
}
