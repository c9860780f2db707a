#pragma once

#include <string>
#include <vector>

// Geometry of the push buttons of the choice dialog, computed from measured sizes alone so that it
// can be checked without a window system.

// The message dialog's fixed metrics, the same in both windows (pixels at 96 dpi): the margin,
// the icon, the standard button and the gap between buttons.
namespace dialog_metrics {
inline constexpr int kMargin = 12;
inline constexpr int kIconSize = 32;
inline constexpr int kButtonWidth = 75;
inline constexpr int kButtonHeight = 25;
inline constexpr int kButtonGap = 8;
}  // namespace dialog_metrics

struct TButtonRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const TButtonRect&) const = default;
};

struct TDialogButtonsInput {
  int TextWidth = 0;   // width of the longest caption in the dialog's font
  int TextHeight = 0;  // height of a line of text in the dialog's font
  int DialogWidth = 0;
  int DialogHeight = 0;
  std::vector<int> ButtonTops;  // the toolkit's vertical position of each button, in order
};

struct TDialogButtonsLayout {
  bool Column = false;
  int DialogWidth = 0;
  int DialogHeight = 0;
  std::vector<TButtonRect> Buttons;
  bool operator==(const TDialogButtonsLayout&) const = default;
};

// Index of the longest caption by character count (the first among equals); -1 for none. The
// captions are UTF-8.
int LongestCaptionIndex(const std::vector<std::string>& captions);

// The k-th button's caption: the k-th given caption unless there is none or it is blank, then the
// button's standard caption.
std::vector<std::string> ButtonCaptions(const std::vector<std::string>& standard,
                                        const std::vector<std::string>& captions);

// Buttons of width text + 14 and height text + 14, in a row centred in the dialog (widened when
// needed) or, when wider than 150, in a column centred in the dialog (heightened when needed).
TDialogButtonsLayout ArrangeButtonGeometry(const TDialogButtonsInput& input);
