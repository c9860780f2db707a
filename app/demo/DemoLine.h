#pragma once

#include <memory>
#include <string>
#include <vector>

#include "devsim/SimSide.h"
#include "platform/SerialBackend.h"

// The demo device's line where there are no pseudo-terminals (Windows): an in-memory serial line
// whose far end is the simulated device's sides, served by a thread of its own as the device on a
// pseudo-terminal is. While the line lives, every port the process opens under its name is this
// line (through the serial back end's seam); any other name is the system's own port.
class TDemoLine {
 public:
  TDemoLine(std::string portName, std::vector<std::shared_ptr<devsim::SimSide>> sides);
  ~TDemoLine();
  TDemoLine(const TDemoLine&) = delete;
  TDemoLine& operator=(const TDemoLine&) = delete;

  const std::string& PortName() const { return portName_; }

  struct TState;  // shared by the device thread and the back ends opened on the line

 private:
  std::string portName_;
  std::shared_ptr<TState> state_;
  std::unique_ptr<platform::ScopedSerialBackendFactory> factory_;
};
