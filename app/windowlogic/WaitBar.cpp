/*
 * Moves the running bar one frame through its four phases, clamping each edge at 0 or the width.
 */
#include "app/windowlogic/WaitBar.h"

int WaitBarStep(int width) {
  const int step = width / 50;
  return step > 0 ? step : 1;
}

void AdvanceWaitBar(TWaitBar& bar, int width) {
  const int step = WaitBarStep(width);
  switch (bar.Phase) {
    case 0:
      bar.Right += step;
      // With a width of 389 and a step of 7, Right climbs 7, 14, and so on; past 389 it is clamped
      // and the left edge starts to chase it.
      if (bar.Right > width) {
        bar.Right = width;
        bar.Phase = 1;
      }
      break;
    case 1:
      bar.Left += step;
      if (bar.Left >= bar.Right) {
        bar.Left = bar.Right;
        bar.Phase = 2;
      }
      break;
    case 2:
      bar.Left -= step;
      if (bar.Left <= 0) {
        bar.Left = 0;
        bar.Phase = 3;
      }
      break;
    default:
      bar.Right -= step;
      if (bar.Right <= 0) {
        bar.Right = 0;
        bar.Phase = 0;
      }
      break;
  }
}
