#pragma once

#include <string>
#include <vector>

#include "refund/RefundItem.h"

// How this run of the program was started: what the command line asked for, handed to the window
// (or to the command run) and to TMainForm.
struct TStartOptions {
  // Running against the in-process simulated device (--demo).
  bool Demo = false;
  // Not empty: the port for this run (--port, or the demo's port) in place of the INI's COMPORT.
  std::string PortName;
  // The INI's COMPORT is written back at close. Off for command runs and whenever the port of
  // this run did not come from the INI, so a one-off port never replaces the operator's setting.
  bool WriteSettings = true;
  // The close asks the operator to confirm. Off for command runs.
  bool AskOnClose = true;
  // A receipt that was refunded already: ask the operator (the window, default No), or, when not
  // asking (the command line), refund it again only when AllowRepeat (--again) says so.
  bool AskRepeat = true;
  bool AllowRepeat = false;
  // The articles the refunds of this run take (--items); none: all that is still refundable.
  std::vector<TRefundItem> RefundItems;
  // Full path of the running executable; empty: found from the process itself. Tests point it at
  // a file in a temporary directory, so that the settings and the log go there.
  std::string ExePath;
};
