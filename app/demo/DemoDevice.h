#pragma once

#include <memory>
#include <string>

// The simulated fiscal device of the demo mode: started in-process on a private pseudo-terminal,
// serving the demo journal and a printer with cash in its drawer, and mapped to a free COM name
// in a private port directory for this run only (the process's STORNO_PORTS points there while
// the device lives). Stopping it removes the mapping and the directory.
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
