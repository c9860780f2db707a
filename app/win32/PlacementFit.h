#pragma once

#include <optional>
#include <vector>

#include "app/windowlogic/WindowStateStore.h"

// Where the main window opens from what the INI kept of it, decided without a window.

// The stored placement to restore, or none: the window then opens at its own size, centred. Its
// normal frame must meet one of the work areas (in the coordinates the placement keeps), be no
// larger than that area (a garbled file, a screen since made smaller or scaled up would push
// controls off it) and no smaller than the window's usable minimum (which would hide them). A
// window stored minimised opens normal: an operator never starts on an icon.
std::optional<TWindowPlacement> PlacementToRestore(const std::optional<TWindowPlacement>& stored,
                                                   const std::vector<TWindowRect>& workAreas,
                                                   int minWidth, int minHeight);

// The receipt pane's width to restore (its own width, else the splitter's position), never wider
// than the desktop; none when neither was kept as a width.
std::optional<int> PaneWidthToRestore(const TWindowState& state, int desktopWidth);
