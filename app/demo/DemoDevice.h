#pragma once

#include <memory>
#include <string>

// The simulated fiscal device of the demo mode, started in-process, serving the demo journal and a
// printer with cash in its drawer under a free COM name for this run only. On Linux
// (DemoDevice.cpp) it serves a private pseudo-terminal mapped in a private port directory (the
// process's STORNO_PORTS points there while the device lives); stopping it removes the mapping and
// the directory. On Windows (DemoDeviceMemory.cpp) it is an in-memory line that the process's
// ports open under that name (DemoLine.h).
class TDemoDevice {
 public:
  // The running device, or null with the reason in `error`.
  static std::unique_ptr<TDemoDevice> Start(std::string& error);
  ~TDemoDevice();
  TDemoDevice(const TDemoDevice&) = delete;
  TDemoDevice& operator=(const TDemoDevice&) = delete;

  // The COM name mapped to the device ("COM1" or the first name not otherwise in use).
  const std::string& PortName() const;
  // What the simulated printer has printed so far (cp1251 lines).
  std::string PaperRoll() const;

 private:
  struct TParts;
  explicit TDemoDevice(std::unique_ptr<TParts> parts);
  std::unique_ptr<TParts> parts_;
};
