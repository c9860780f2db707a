/*
 * Lays out the choice dialog's buttons from measured text sizes alone and picks their captions.
 * ArrangeButtonGeometry makes every button the same size and places the buttons in a centred row.
 * When a button would be wider than 150 it places them in a centred column instead, widening or
 * heightening the dialog when they would not fit.
 */
#include "app/windowlogic/DialogButtonLayout.h"

#include <cstddef>

namespace {

// Characters of a UTF-8 text: every byte that does not continue a sequence.
std::size_t CharacterCount(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char c : text) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so a two-byte Cyrillic letter counts once.
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

bool IsBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

constexpr int kPadding = 14;
constexpr int kGap = 4;
constexpr int kColumnThreshold = 150;

void PlaceInRow(const TDialogButtonsInput& in, int w, int h, TDialogButtonsLayout& out) {
  const int n = static_cast<int>(in.ButtonTops.size());
  // For example, a text width of 60 gives w = 74, and three buttons need (74 + 4) * 3 + 8 = 242.
  const int rowWidth = (w + kGap) * n + 8;
  if (out.DialogWidth < rowWidth) out.DialogWidth = rowWidth;
  // In a 300-wide dialog: 150 - 121 + 4 = 33, so the buttons stand at 33, 111 and 189.
  int left = out.DialogWidth / 2 - rowWidth / 2 + kGap;
  for (int top : in.ButtonTops) {
    out.Buttons.push_back({left, top, w, h});
    left += w + kGap;
  }
}

void PlaceInColumn(const TDialogButtonsInput& in, int w, int h, TDialogButtonsLayout& out) {
  const int n = static_cast<int>(in.ButtonTops.size());
  const int columnHeight = (h + kGap) * n;
  // A caption wider than the dialog would push the column past its left edge.
  if (out.DialogWidth < w + 2 * kGap) out.DialogWidth = w + 2 * kGap;
  const int left = out.DialogWidth / 2 - w / 2;
  const int firstTop = in.ButtonTops.front();
  int top = firstTop;
  for (int k = 0; k < n; ++k) {
    out.Buttons.push_back({left, top, w, h});
    top += h + kGap;
  }
  // One extra button height below the column is kept as bottom space.
  const int needed = firstTop + columnHeight + h;
  if (out.DialogHeight < needed) out.DialogHeight = needed;
}

}  // namespace

int LongestCaptionIndex(const std::vector<std::string>& captions) {
  int best = -1;
  std::size_t bestLength = 0;
  for (std::size_t k = 0; k < captions.size(); ++k) {
    const std::size_t length = CharacterCount(captions[k]);
    // The strict > keeps the first of equally long captions; with no captions the result stays -1.
    if (best < 0 || length > bestLength) {
      best = static_cast<int>(k);
      bestLength = length;
    }
  }
  return best;
}

std::vector<std::string> ButtonCaptions(const std::vector<std::string>& standard,
                                        const std::vector<std::string>& captions) {
  std::vector<std::string> result = standard;
  // The result always has as many entries as standard; captions beyond it are ignored.
  for (std::size_t k = 0; k < result.size() && k < captions.size(); ++k) {
    if (!IsBlank(captions[k])) result[k] = captions[k];
  }
  return result;
}

TDialogButtonsLayout ArrangeButtonGeometry(const TDialogButtonsInput& input) {
  TDialogButtonsLayout out;
  out.DialogWidth = input.DialogWidth;
  out.DialogHeight = input.DialogHeight;
  // With no buttons the dialog's size comes back unchanged and Column stays false.
  if (input.ButtonTops.empty()) return out;
  const int w = input.TextWidth + kPadding;
  const int h = input.TextHeight + kPadding;
  // A text wider than 136 pixels switches to the column.
  out.Column = w > kColumnThreshold;
  if (out.Column) {
    PlaceInColumn(input, w, h, out);
  } else {
    PlaceInRow(input, w, h, out);
  }
  return out;
}
