/*
 * Decides from stored settings whether the saved window placement and pane width still suit the
 * current screens, returning none so the caller falls back to its defaults.
 */
#include "app/win32/PlacementFit.h"

#include <algorithm>

namespace {

// Strict overlap: rectangles that only touch along an edge do not meet, because Right and Bottom
// are compared with <.
bool Meets(const TWindowRect& a, const TWindowRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

}  // namespace

std::optional<TWindowPlacement> PlacementToRestore(const std::optional<TWindowPlacement>& stored,
                                                   const std::vector<TWindowRect>& workAreas,
                                                   int minWidth, int minHeight) {
  if (!stored) return std::nullopt;
  const TWindowRect& frame = stored->NormPos;
  const auto area = std::find_if(workAreas.begin(), workAreas.end(),
                                 [&](const TWindowRect& a) { return Meets(frame, a); });
  // Only the first work area the frame meets is checked. For example, a 1200-wide frame whose
  // first meeting area is 1024 wide is rejected, even if another area is wider.
  if (area == workAreas.end()) return std::nullopt;
  if (frame.Width() > area->Width() || frame.Height() > area->Height()) return std::nullopt;
  if (frame.Width() < minWidth || frame.Height() < minHeight) return std::nullopt;
  TWindowPlacement placement = *stored;
  // Every show state but maximised, minimised included, becomes normal.
  if (placement.ShowCmd != kShowMaximized) placement.ShowCmd = kShowNormal;
  placement.Visible = true;
  return placement;
}

std::optional<int> PaneWidthToRestore(const TWindowState& state, int desktopWidth) {
  // The pane's own width wins and the splitter position is only the fallback. A kept 2500 on a
  // 1920 desktop gives 1920.
  const std::optional<int> width =
      state.MemoReciept_Width ? state.MemoReciept_Width : state.Splitter1_Left;
  if (!width || *width <= 0) return std::nullopt;
  return std::min(*width, desktopWidth);
}
