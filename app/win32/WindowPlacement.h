#pragma once

#include "app/win32/MainWindow.h"
#include "app/windowlogic/WindowStateStore.h"

// The main window's state in the INI (section "OTHER"), with the fields of the Windows window
// placement as its keys: Flags, ShowCmd, MinMaxPos (the minimised position, then the maximised
// one), NormPos (the normal frame, in the work area's coordinates as the placement keeps them),
// PixelsPerInch and Visible; beside them the receipt pane's width (Splitter1_Left,
// MemoReciept_Width) and the last receipt number.

TWindowState CaptureWindowState(const TWin32MainWindow& window);

// Before the first show: the stored placement where it still fits a monitor (else the window
// keeps its own size, centred), the pane's width and the number.
void ApplyWindowState(TWin32MainWindow& window, const TWindowState& state);

// How the first show shows the window: maximised when the restored placement was.
int FirstShowCommand(const TWindowState& state);
