/*
 * Saves the main window's Windows placement, receipt pane width and receipt number into a
 * TWindowState, and puts them back. CaptureWindowState reads them straight from the window.
 * ApplyWindowState gathers every monitor's work area and lets PlacementToRestore judge whether the
 * stored frame still fits, given the frame of the window's usable minimum; it then sets the
 * placement with the window hidden. FirstShowCommand then tells the first ShowWindow whether to
 * maximise, so ApplyWindowState belongs before that first show.
 */
#include "app/win32/WindowPlacement.h"

#include <vector>

#include "app/win32/PlacementFit.h"
#include "app/win32/WinText.h"

namespace {

TWindowRect ToRect(const RECT& r) {
  return {r.left, r.top, r.right, r.bottom};
}

RECT ToRECT(const TWindowRect& r) {
  return RECT{r.Left, r.Top, r.Right, r.Bottom};
}

// EnumDisplayMonitors callback that appends each monitor's work area to the vector passed in
// `areas`; a monitor whose info cannot be read is skipped, and returning TRUE keeps the
// enumeration going.
BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM areas) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    // The placement's frame is in the coordinates of the primary work area: so are these.
    const RECT primary = WorkAreaOf(nullptr);
    RECT work = info.rcWork;
    OffsetRect(&work, -primary.left, -primary.top);
    reinterpret_cast<std::vector<TWindowRect>*>(areas)->push_back(ToRect(work));
  }
  return TRUE;
}

}  // namespace

TWindowState CaptureWindowState(const TWin32MainWindow& window) {
  TWindowState state;
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (GetWindowPlacement(window.Handle(), &wp)) {
    TWindowPlacement placement;
    placement.Flags = static_cast<int>(wp.flags);
    placement.ShowCmd = static_cast<int>(wp.showCmd);
    placement.MinMaxPos = {wp.ptMinPosition.x, wp.ptMinPosition.y, wp.ptMaxPosition.x,
                           wp.ptMaxPosition.y};
    placement.NormPos = ToRect(wp.rcNormalPosition);
    placement.PixelsPerInch = DpiOf(window.Handle());
    placement.Visible = IsWindowVisible(window.Handle()) != FALSE;
    state.Placement = placement;
  }
  // Both stored pane keys get the same width.
  state.Splitter1_Left = window.MemoWidth();
  state.MemoReciept_Width = window.MemoWidth();
  state.eRecieptNo_Text = Narrow(WindowText(window.eRecieptNo.Handle()));
  return state;
}

void ApplyWindowState(TWin32MainWindow& window, const TWindowState& state) {
  std::vector<TWindowRect> areas;
  EnumDisplayMonitors(nullptr, nullptr, &AddWorkArea, reinterpret_cast<LPARAM>(&areas));
  const SIZE minimum = window.UsableMinimum();
  const SIZE frame = FrameSizeFor(window.Handle(), minimum.cx, minimum.cy);
  if (const auto placement = PlacementToRestore(state.Placement, areas, frame.cx, frame.cy)) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    // Of the stored flags, only WPF_SETMINPOSITION is passed on.
    wp.flags = static_cast<UINT>(placement->Flags) & WPF_SETMINPOSITION;
    // Not shown yet: the first ShowWindow shows it maximised when it was.
    wp.showCmd = SW_HIDE;
    wp.ptMinPosition = POINT{placement->MinMaxPos.Left, placement->MinMaxPos.Top};
    wp.ptMaxPosition = POINT{placement->MinMaxPos.Right, placement->MinMaxPos.Bottom};
    wp.rcNormalPosition = ToRECT(placement->NormPos);
    SetWindowPlacement(window.Handle(), &wp);
  }
  const int desktop = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  // The virtual desktop's width bounds the pane; when the metric gives 0, the bound is 32768 (1 <<
  // 15).
  if (const auto pane = PaneWidthToRestore(state, desktop > 0 ? desktop : 1 << 15))
    window.SetMemoWidth(*pane);
  if (state.eRecieptNo_Text)
    SetWindowTextW(window.eRecieptNo.Handle(), Wide(*state.eRecieptNo_Text).c_str());
}

int FirstShowCommand(const TWindowState& state) {
  return state.Placement && state.Placement->ShowCmd == kShowMaximized ? SW_SHOWMAXIMIZED
                                                                       : SW_SHOWNORMAL;
}
