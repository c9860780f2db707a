/*
 * Shows a modal message box built from ordinary controls: the type's stock icon, the message, an
 * optional larger detail line, and one push button per requested kind. The constructor creates and
 * places every control. It sizes the text column by measuring it, then passes the standard button
 * row and the longest caption to ArrangeButtonGeometry, which returns the final button rectangles
 * and dialog size. Run focuses the default button and runs RunModal with Keys as a message filter.
 * Press stores the answer and sets done_, which ends the loop. Each button's control ID is its
 * modal result, so a click or Escape can answer with GetDlgCtrlID.
 */
#include "app/win32/ChoiceDialog.h"

#include <commctrl.h>

#include <algorithm>

#include "app/win32/KeyboardShortcuts.h"
#include "app/win32/WinCommon.h"
#include "app/win32/WinText.h"
#include "app/windowlogic/DialogButtonLayout.h"
#include "app/windowlogic/DialogTexts.h"

namespace {

using namespace dialog_metrics;
// Upper limit, in unscaled pixels, on the width the message wraps at; the constructor also caps it
// at 80% of the owner's work area.
constexpr int kWidestMessage = 640;

// Any type other than the three listed gets the question icon.
const wchar_t* IconOf(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return IDI_WARNING;
    case TMsgDlgType::mtError:
      return IDI_ERROR;
    case TMsgDlgType::mtInformation:
      return IDI_INFORMATION;
    default:
      return IDI_QUESTION;
  }
}

// Keeps only the four listed kinds, in that fixed order, whatever order the caller used;
// duplicates collapse. For example, {Cancel, Yes, Cancel} gives {Yes, Cancel}.
std::vector<TMsgDlgBtn> InStandardOrder(const std::vector<TMsgDlgBtn>& requested) {
  std::vector<TMsgDlgBtn> ordered;
  for (TMsgDlgBtn kind :
       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
    if (std::find(requested.begin(), requested.end(), kind) != requested.end())
      ordered.push_back(kind);
  return ordered;
}

// An '&' followed by another character is dropped and that character is kept, so "&Yes" gives
// "Yes" and "A&&B" gives "A&B". A lone trailing '&' stays.
std::wstring WithoutMarks(const std::wstring& caption) {
  std::wstring plain;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == L'&' && i + 1 < caption.size()) ++i;
    plain += caption[i];
  }
  return plain;
}

class TChoiceDialog : public TWindowBase {
 public:
  TChoiceDialog(HWND owner, const std::wstring& message, TMsgDlgType type,
                const std::vector<TMsgDlgBtn>& buttons, const std::vector<std::wstring>& captions,
                const TWinChoiceOptions& options);
  int Run();

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // RunModal watches done_ to end the loop; a later Press before the loop ends overwrites the
  // result.
  void Press(int result) {
    result_ = result;
    done_ = true;
  }
  bool Keys(MSG& msg);
  HWND EscapeButton() const;
  // Reads the live window state, so it reflects the EnableWindow calls made from options.Disabled.
  bool Enabled(std::size_t k) const { return IsWindowEnabled(buttons_[k]) != FALSE; }

  HWND owner_;
  std::vector<TMsgDlgBtn> kinds_;
  std::vector<HWND> buttons_;
  HWND defaultButton_ = nullptr;
  TFont font_;
  TFont detailFont_;
  bool done_ = false;
  // If the loop ends without any Press, the answer is Cancel.
  int result_ = mrCancel;
};

TChoiceDialog::TChoiceDialog(HWND owner, const std::wstring& message, TMsgDlgType type,
                             const std::vector<TMsgDlgBtn>& buttons,
                             const std::vector<std::wstring>& captions,
                             const TWinChoiceOptions& options)
    : owner_(owner) {
  const std::wstring title = MessageBoxTitle(type);
  // The 400 by 200 size is only provisional; SetWindowPos below replaces it with the measured
  // size.
  Create(L"StornoChoiceDialog", WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT,
         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, title, 400, 200, owner,
         reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  HWND dlg = hwnd_;
  const auto s = [dlg](int px) { return Scaled(dlg, px); };
  font_ = TFont(MakeUiFont(dlg));

  HWND icon = MakeControl(dlg, WC_STATICW, L"", SS_ICON, 100);
  SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IconOf(type))), 0);
  MoveWindow(icon, s(kMargin), s(kMargin), s(kIconSize), s(kIconSize), FALSE);

  // The text column starts after margin, icon and a second margin.
  const int textLeft = s(kMargin) * 2 + s(kIconSize);
  const RECT area = WorkAreaOf(owner);
  // At 100% scale with a 1024-pixel-wide work area: min(640, 819) gives 640, so the message wraps
  // at 640 pixels.
  const int widest = std::min(s(kWidestMessage), static_cast<int>((area.right - area.left) * 0.8));
  HWND text = MakeControl(dlg, WC_STATICW, message, SS_LEFT | SS_NOPREFIX, 101);
  SetFont(text, font_.Get());
  const SIZE messageSize = MeasureText(dlg, font_.Get(), message, widest);
  MoveWindow(text, textLeft, s(kMargin), messageSize.cx, messageSize.cy, FALSE);
  SIZE textSize = messageSize;
  std::wstring description = message;
  if (!options.Detail.empty()) {
    detailFont_ = TFont(MakeUiFont(dlg, 1.4, true));
    HWND detail = MakeControl(dlg, WC_STATICW, options.Detail, SS_LEFT | SS_NOPREFIX, 102);
    SetFont(detail, detailFont_.Get());
    const SIZE detailSize = MeasureText(dlg, detailFont_.Get(), options.Detail);
    // The detail sits half a margin below the message, at the same left edge.
    const int detailTop = s(kMargin) + messageSize.cy + s(kMargin) / 2;
    MoveWindow(detail, textLeft, detailTop, detailSize.cx, detailSize.cy, FALSE);
    // The block's height runs from the top margin to the detail's bottom, and its width is the
    // wider of the two texts.
    textSize =
        SIZE{std::max(messageSize.cx, detailSize.cx), detailTop - s(kMargin) + detailSize.cy};
    description += L"\r\n" + options.Detail;
  }
  SetAccessibleDescription(dlg, description);

  // The buttons at the standard size first, in a row under the text: the arrangement below
  // starts from there, as it does from a standard message box.
  kinds_ = InStandardOrder(buttons);
  const int n = static_cast<int>(kinds_.size());
  // The button row starts below whichever is taller, the icon or the text block, plus a margin
  // above and below.
  const int top = s(kMargin) * 2 + std::max(s(kIconSize), static_cast<int>(textSize.cy));
  // For example, two buttons give 2 widths plus 1 gap; zero buttons give 0, since the gap count is
  // clamped.
  const int rowWidth = n * s(kButtonWidth) + std::max(0, n - 1) * s(kButtonGap);
  // The width is the wider of the text's right edge and the button row plus its left margin, then
  // the right margin is added.
  int width =
      std::max(textLeft + static_cast<int>(textSize.cx), rowWidth + s(kMargin)) + s(kMargin);
  int height = top + s(kButtonHeight) + s(kMargin);
  std::vector<std::string> standard, given;
  TDialogButtonsInput input;
  // Each button's control ID is ModalResultOf(kind), which is what lets Escape and WM_COMMAND
  // answer with GetDlgCtrlID.
  for (int k = 0; k < n; ++k) {
    const TMsgDlgBtn kind = kinds_[static_cast<std::size_t>(k)];
    HWND button = MakeControl(dlg, WC_BUTTONW, StandardCaption(kind), BS_PUSHBUTTON | WS_TABSTOP,
                              ModalResultOf(kind));
    SetFont(button, font_.Get());
    buttons_.push_back(button);
    standard.push_back(Utf8Of(StandardCaption(kind)));
    input.ButtonTops.push_back(top);
  }
  for (const std::wstring& caption : captions) given.push_back(Utf8Of(caption));
  // ButtonCaptions picks, per button, a caller caption or a standard one. A button shows the
  // caller's wide caption only where that choice equals the caller's text; otherwise it shows its
  // standard caption.
  const std::vector<std::string> own = ButtonCaptions(standard, given);
  std::vector<std::wstring> shown;
  for (std::size_t k = 0; k < own.size(); ++k)
    shown.push_back(k < captions.size() && own[k] == given[k] ? captions[k]
                                                              : StandardCaption(kinds_[k]));
  if (!buttons_.empty()) {
    // The longest caption is sought among the caller's captions if any were given, else among the
    // captions ButtonCaptions chose.
    const std::vector<std::string>& measuredSet = given.empty() ? own : given;
    const int longest = LongestCaptionIndex(measuredSet);
    const std::wstring measured =
        WithoutMarks(given.empty() ? shown[static_cast<std::size_t>(longest)]
                                   : captions[static_cast<std::size_t>(longest)]);
    // Ampersands are removed before measuring because they are not drawn.
    const SIZE textExtent = MeasureText(dlg, font_.Get(), measured);
    TEXTMETRICW metrics{};
    // The font's line height comes from a device context; the previous font is selected back
    // before the context is released.
    HDC dc = GetDC(dlg);
    HGDIOBJ old = SelectObject(dc, font_.Get());
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(dlg, dc);
    input.TextWidth = textExtent.cx;
    input.TextHeight = metrics.tmHeight;
    input.DialogWidth = width;
    input.DialogHeight = height;
    const TDialogButtonsLayout layout = ArrangeButtonGeometry(input);
    width = layout.DialogWidth;
    // The height grows if the last button, for example at the foot of a column, reaches below the
    // arranged height.
    height = std::max(layout.DialogHeight,
                      layout.Buttons.back().Top + layout.Buttons.back().Height + s(kMargin));
    // The shortcut marks go into the visible text; the accessible name gets the text without them.
    const std::vector<std::wstring> marked = WithShortcutLetters(shown);
    for (std::size_t k = 0; k < buttons_.size(); ++k) {
      const TButtonRect& r = layout.Buttons[k];
      MoveWindow(buttons_[k], r.Left, r.Top, r.Width, r.Height, FALSE);
      SetWindowTextW(buttons_[k], marked[k].c_str());
      SetAccessibleName(buttons_[k], WithoutMarks(marked[k]));
    }
  }
  // Converts the wanted client size into the outer window size for this frame style.
  const SIZE frame = FrameSizeFor(dlg, width, height);
  SetWindowPos(dlg, nullptr, 0, 0, frame.cx, frame.cy, SWP_NOMOVE | SWP_NOZORDER);
  CentreOnWorkArea(dlg, owner);

  const auto disabled = [&options](TMsgDlgBtn kind) {
    return std::find(options.Disabled.begin(), options.Disabled.end(), kind) !=
           options.Disabled.end();
  };
  const auto has = [this](TMsgDlgBtn kind) {
    return std::find(kinds_.begin(), kinds_.end(), kind) != kinds_.end();
  };
  for (std::size_t k = 0; k < kinds_.size(); ++k)
    if (disabled(kinds_[k])) EnableWindow(buttons_[k], FALSE);
  // With no usable named default, OK is the default if it is present and enabled, otherwise Yes.
  TMsgDlgBtn defaultKind =
      has(TMsgDlgBtn::mbOK) && !disabled(TMsgDlgBtn::mbOK) ? TMsgDlgBtn::mbOK : TMsgDlgBtn::mbYes;
  if (options.DefaultButton && has(*options.DefaultButton) && !disabled(*options.DefaultButton))
    defaultKind = *options.DefaultButton;
  // If the chosen kind is absent or disabled, defaultButton_ stays null and no button gets the
  // default style.
  for (std::size_t k = 0; k < kinds_.size(); ++k)
    if (kinds_[k] == defaultKind && Enabled(k)) defaultButton_ = buttons_[k];
  if (defaultButton_) SendMessageW(defaultButton_, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

int TChoiceDialog::Run() {
  // Focus starts on the default button so that Enter presses it.
  if (defaultButton_) SetFocus(defaultButton_);
  RunModal(hwnd_, owner_, done_, [this](MSG& msg) { return Keys(msg); });
  return result_;
}

// Escape looks for Cancel, then No, then OK. A Yes-only dialog has no match and returns null, and
// Keys then answers mrCancel.
HWND TChoiceDialog::EscapeButton() const {
  for (TMsgDlgBtn wanted : {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK})
    for (std::size_t k = 0; k < kinds_.size(); ++k)
      if (kinds_[k] == wanted) return buttons_[k];
  return nullptr;
}

bool TChoiceDialog::Keys(MSG& msg) {
  // Messages for windows outside this dialog pass through untouched.
  if (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd)) return false;
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
    // Escape answers whatever its button says, pressable or not: it is the way out.
    HWND button = EscapeButton();
    Press(button ? GetDlgCtrlID(button) : mrCancel);
    return true;
  }
  // A focused, enabled button answers. If no button answered and the focus lies outside the
  // dialog's children, the default button answers. Enter is always consumed.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
    HWND focus = GetFocus();
    for (std::size_t k = 0; k < buttons_.size(); ++k)
      if (buttons_[k] == focus && Enabled(k)) Press(ModalResultOf(kinds_[k]));
    if (!done_ && defaultButton_ && !IsChild(hwnd_, focus)) Press(GetDlgCtrlID(defaultButton_));
    return true;
  }
  // Disabled buttons contribute an empty caption, so their letters match nothing. CaptionForKey
  // returns a negative value when no caption matches.
  if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
    std::vector<std::wstring> captions;
    for (std::size_t k = 0; k < buttons_.size(); ++k)
      captions.push_back(Enabled(k) ? WindowText(buttons_[k]) : std::wstring());
    const int k = CaptionForKey(captions, static_cast<wchar_t>(msg.wParam));
    if (k >= 0) {
      SetFocus(buttons_[static_cast<std::size_t>(k)]);
      Press(ModalResultOf(kinds_[static_cast<std::size_t>(k)]));
      return true;
    }
    return msg.message == WM_SYSCHAR;  // no system beep and no menu for an unknown letter
  }
  return false;
}

LRESULT TChoiceDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // A click counts only from an enabled button whose ID matches.
      if (HIWORD(wParam) == BN_CLICKED) {
        const int id = LOWORD(wParam);
        for (std::size_t k = 0; k < buttons_.size(); ++k)
          if (GetDlgCtrlID(buttons_[k]) == id && Enabled(k)) Press(id);
      }
      return 0;
    case WM_CLOSE:
      // The close box answers Cancel's code even when no Cancel button is shown.
      Press(mrCancel);
      return 0;
    // Static text draws transparently on the button-face brush, the same colour as the class
    // background.
    case WM_CTLCOLORSTATIC:
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default:
      return TWindowBase::OnMessage(message, wParam, lParam);
  }
}

}  // namespace

std::wstring StandardCaption(TMsgDlgBtn kind) {
  return WideOfUtf8(StandardButtonText(kind));
}

std::wstring MessageBoxTitle(TMsgDlgType type) {
  const std::string title = MessageBoxTitleText(type);
  // An empty title from MessageBoxTitleText falls back to a fixed title.
  return title.empty() ? L"Сторниране на касова бележка" : WideOfUtf8(title);
}

// Builds the dialog and runs it modally; the pressed button's modal result is returned.
int MessageDlgWithCaptions(HWND owner, const std::wstring& message, TMsgDlgType type,
                           const std::vector<TMsgDlgBtn>& buttons,
                           const std::vector<std::wstring>& captions,
                           const TWinChoiceOptions& options) {
  TChoiceDialog dialog(owner, message, type, buttons, captions, options);
  return dialog.Run();
}
