#include "app/demo/DemoDevice.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/demo/DemoJournal.h"
#include "devsim/JournalReceipts.h"
#include "devsim/JournalSide.h"
#include "devsim/PrinterSim.h"
#include "devsim/SimDevice.h"
#include "serial/EnumPorts.h"

namespace {

// A private directory for the port link, removed at the end.
class PrivateDir {
 public:
  PrivateDir() {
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

// The first COM number that names no port of this machine, so the demo hides no real device.
int FirstFreeComNumber() {
  std::vector<std::string> present;
  try {
    ListSerialPorts(&present);
  } catch (...) {
  }
  for (int n = 1; n < 256; ++n)
    if (std::find(present.begin(), present.end(), "COM" + std::to_string(n)) == present.end())
      return n;
  return 255;
}

}  // namespace

struct TDemoDevice::TParts {
  PrivateDir dir;
  std::unique_ptr<ScopedPortsVariable> variable;
  std::unique_ptr<devsim::SimDevice> device;  // ends before the directory goes
  std::shared_ptr<devsim::JournalSide> journal;
  std::shared_ptr<devsim::PrinterSim> printer;
  std::string portName;
};

std::unique_ptr<TDemoDevice> TDemoDevice::Start(std::string& error) {
  auto parts = std::make_unique<TParts>();
  if (parts->dir.Path().empty()) {
    error = "no private directory for the port link";
    return nullptr;
  }
  devsim::ReceiptJournal journal;
  if (!devsim::LoadJournalText(DemoJournalText(), journal, &error)) return nullptr;
  parts->variable = std::make_unique<ScopedPortsVariable>(parts->dir.Path());
  try {
    parts->device = std::make_unique<devsim::SimDevice>();
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
  parts->journal = std::make_shared<devsim::JournalSide>(std::move(journal));
  parts->device->AddSide(parts->journal);
  parts->printer = std::make_shared<devsim::PrinterSim>();
  parts->printer->SetDiagnosticAnswer("DEMO-FP1,1.00 01JAN26 1200,0000,00000000,DT000001,50123456");
  parts->printer->SetCurrencyMode(3);
  parts->printer->SetCash(0, 500000);  // 5000.00 in the drawer: every demo refund fits
  parts->device->AddSide(parts->printer);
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
  std::string roll;
  for (const std::string& receipt : parts_->printer->PaperRoll()) {
    if (!roll.empty()) roll += "\r\r";
    for (char c : receipt) roll += c == '\n' ? '\r' : c;
  }
  return roll;
}
