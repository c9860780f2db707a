#pragma once

#include <string_view>

namespace devsim {

// The line as one protocol side of the simulated device sees it.
class SimLine {
 public:
  virtual ~SimLine() = default;
  // Sends bytes to the host (paced at the line rate when the device is told to pace).
  virtual void Send(std::string_view bytes) = 0;
};

// One protocol of the simulated device (the printer's frames or the journal link). Both protocols
// share one line, one after the other: every byte the host sends is offered to every side, and
// each side parses its own frames and ignores the rest. All calls come from the device's thread.
class SimSide {
 public:
  virtual ~SimSide() = default;
  virtual void OnReceived(std::string_view bytes, SimLine& line) = 0;
  // Called every few milliseconds while the device runs, for behaviour that depends on time.
  virtual void OnTick(SimLine& /*line*/) {}
};

}  // namespace devsim
