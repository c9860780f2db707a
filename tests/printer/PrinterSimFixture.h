#pragma once

#include <cstdlib>
#include <memory>

#include "common/TempDir.h"
#include "devsim/PrinterSim.h"
#include "devsim/SimDevice.h"
#include "printer/RS232DeviceUnit.h"

namespace printer_test {

// The driver connected to the simulated printer over a real pseudo-terminal, mapped as COM51.
class PrinterSimFixture {
 public:
  explicit PrinterSimFixture(bool paced = false)
      : device(devsim::SimDevice::Options{paced, 115200, 2}) {
    ::setenv("STORNO_PORTS", ports.Path().c_str(), 1);
    device.AddSide(sim);
    sim->WatchHostLine(device.SlavePath());
    device.MapPort("COM51");
    dev.SetPortName("COM51");
    dev.SetBaudRate("115200");
  }
  ~PrinterSimFixture() { ::unsetenv("STORNO_PORTS"); }

  TempDir ports;
  std::shared_ptr<devsim::PrinterSim> sim = std::make_shared<devsim::PrinterSim>();
  devsim::SimDevice device;
  printer::TRS32Device dev;
};

}  // namespace printer_test
