#include <memory>

#include "app/demo/DemoDevice.h"
#include "app/demo/DemoLine.h"
#include "app/demo/DemoSides.h"

// The demo device where there are no pseudo-terminals: the same sides, on an in-memory line that
// the process's ports open under a free COM name. Nothing is mapped on the machine, so nothing is
// left behind when the program ends however it ends.

struct TDemoDevice::TParts {
  TDemoSides sides;
  std::unique_ptr<TDemoLine> line;
};

std::unique_ptr<TDemoDevice> TDemoDevice::Start(std::string& error) {
  auto parts = std::make_unique<TParts>();
  if (!MakeDemoSides(parts->sides, error)) return nullptr;
  parts->line = std::make_unique<TDemoLine>(
      "COM" + std::to_string(FirstFreeComNumber()),
      std::vector<std::shared_ptr<devsim::SimSide>>{parts->sides.Journal, parts->sides.Printer});
  return std::unique_ptr<TDemoDevice>(new TDemoDevice(std::move(parts)));
}

TDemoDevice::TDemoDevice(std::unique_ptr<TParts> parts) : parts_(std::move(parts)) {}

TDemoDevice::~TDemoDevice() = default;

const std::string& TDemoDevice::PortName() const {
  return parts_->line->PortName();
}

std::string TDemoDevice::PaperRoll() const {
  return PaperRollText(*parts_->sides.Printer);
}
