#pragma once

// The running bar of the wait window, as pure state: where the bar stands in a strip of a given
// width and how it moves from one frame to the next.
struct TWaitBar {
  int Left = 0;   // L: left edge of the bar
  int Right = 0;  // R: right edge of the bar
  int Phase = 0;  // 0 grow right, 1 shrink from the left, 2 grow left, 3 shrink from the right
};

// Pixels the bar moves per frame: a fiftieth of the strip, at least one so that a narrow strip
// still shows movement.
int WaitBarStep(int width);

// Moves the bar one frame on a strip of the given width.
void AdvanceWaitBar(TWaitBar& bar, int width);
