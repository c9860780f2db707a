/*
 * Starts the simulated device for the demo on a system with pseudo-terminals. Start builds the
 * parts in order: a private temporary directory, the demo sides, STORNO_PORTS pointed at that
 * directory, the simulator with the journal and printer sides, then a free COM name mapped there.
 * A failure at any step returns null with a reason, and destroying the partly built parts undoes
 * what was done.
 */
#include "app/demo/DemoDevice.h"

#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "app/demo/DemoSides.h"
#include "devsim/SimDevice.h"

namespace {

// A private directory for the port link, removed at the end.
class PrivateDir {
 public:
  PrivateDir() {
    // mkdtemp replaces the X's in place. When it fails, the path stays empty, which Start reports.
    std::string pattern = (std::filesystem::temp_directory_path() / "storno-demo-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~PrivateDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  PrivateDir(const PrivateDir&) = delete;
  PrivateDir& operator=(const PrivateDir&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// STORNO_PORTS set for the device's lifetime, put back as it was afterwards.
class ScopedPortsVariable {
 public:
  explicit ScopedPortsVariable(const std::string& dir) {
    // The earlier value, if any, is kept so the destructor can restore it, or unset the variable
    // when there was none.
    if (const char* old = std::getenv("STORNO_PORTS")) previous_ = old;
    ::setenv("STORNO_PORTS", dir.c_str(), 1);
  }
  ~ScopedPortsVariable() {
    if (previous_)
      ::setenv("STORNO_PORTS", previous_->c_str(), 1);
    else
      ::unsetenv("STORNO_PORTS");
  }
  ScopedPortsVariable(const ScopedPortsVariable&) = delete;
  ScopedPortsVariable& operator=(const ScopedPortsVariable&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace

// Members end in reverse order: the device stops before the variable is restored and the directory
// removed.
struct TDemoDevice::TParts {
  PrivateDir dir;
  std::unique_ptr<ScopedPortsVariable> variable;
  std::unique_ptr<devsim::SimDevice> device;  // ends before the directory goes
  TDemoSides sides;
  std::string portName;
};

std::unique_ptr<TDemoDevice> TDemoDevice::Start(std::string& error) {
  auto parts = std::make_unique<TParts>();
  if (parts->dir.Path().empty()) {
    error = "no private directory for the port link";
    return nullptr;
  }
  // The sides are made before the variable is set, so a failure here leaves the environment
  // untouched.
  if (!MakeDemoSides(parts->sides, error)) return nullptr;
  parts->variable = std::make_unique<ScopedPortsVariable>(parts->dir.Path());
  try {
    parts->device = std::make_unique<devsim::SimDevice>();
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
  parts->device->AddSide(parts->sides.Journal);
  parts->device->AddSide(parts->sides.Printer);
  parts->portName = parts->device->MapFreePort(parts->dir.Path(), FirstFreeComNumber());
  if (parts->portName.empty()) {
    error = "no free COM name for the demo device";
    return nullptr;
  }
  return std::unique_ptr<TDemoDevice>(new TDemoDevice(std::move(parts)));
}

TDemoDevice::TDemoDevice(std::unique_ptr<TParts> parts) : parts_(std::move(parts)) {}

TDemoDevice::~TDemoDevice() = default;

const std::string& TDemoDevice::PortName() const {
  return parts_->portName;
}

std::string TDemoDevice::PaperRoll() const {
  return PaperRollText(*parts_->sides.Printer);
}
