#pragma once

#include "app/windowlogic/WindowStateStore.h"

class TStornoWindow;

// What of the main window the window-state store keeps, read from and put back into the widgets.
TWindowState CaptureWindowState(const TStornoWindow& window);
// Puts the stored state back; a window never stored, or stored wholly off every screen, is
// centred on the screen instead, and one stored larger than its screen is cut to it.
void ApplyWindowState(TStornoWindow& window, const TWindowState& state);
