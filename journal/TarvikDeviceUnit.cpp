/*
 * Opens the journal device over the TMorlanComm link it owns and passes text commands to it,
 * turning each link failure into LastErrorText with a bracketed tag naming the step. OpenDevice
 * must succeed first: it opens the port at 115200 baud, unlocks, pings and reads the identity
 * fields. Any failure on that path is thrown as EccError, caught inside OpenDevice, and closes the
 * link again.
 */
#include "journal/TarvikDeviceUnit.h"

#include <cctype>

namespace journal {
namespace {

// Speed index passed to TMorlanComm::Open; index 2 selects 115200 baud.
constexpr int kSpeed115200 = 2;

// Compares letter by letter after toupper, so "mod" matches "MOD"; the lengths must agree first.
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

EccError::EccError(const std::string& linkText)
    : EAbort(linkText.empty() ? "Device communication error."
                              : "Device communication error.\r\n" + linkText) {}

std::string InfoValue(const std::vector<std::string>& lines, const std::string& name) {
  for (const std::string& line : lines) {
    // Only the first '=' splits, so "VER=1=2" gives "1=2" for VER; lines without '=' are skipped.
    size_t eq = line.find('=');
    if (eq != std::string::npos && SameText(line.substr(0, eq), name)) return line.substr(eq + 1);
  }
  return "";
}

TTarvikDevice::TTarvikDevice() : link_(std::make_unique<TMorlanComm>()) {}

TTarvikDevice::~TTarvikDevice() = default;

bool TTarvikDevice::OpenDevice() {
  LastErrorText.clear();
  try {
    if (!link_->Open(PortNumber, kSpeed115200)) throw EccError(link_->LastErrorText);
    link_->Unlock();  // a failed unlock shows through the commands that follow
    ReadIdentity();
    return true;
  } catch (const std::exception& e) {
    Model.clear();
    Fdin.clear();
    Version.clear();
    LastErrorText = std::string(e.what()) + "\r\n[OpenDevice]";
    CloseDevice();
    return false;
  }
}

// The answer of the ping that succeeds is uploaded with the identity request.
void TTarvikDevice::ReadIdentity() {
  std::vector<std::string> lines;
  // The second ping runs only when the first fails; if both fail, the link's text is thrown.
  if (!link_->ExecuteCommand("ping", {"111"}, lines) &&
      !link_->ExecuteCommand("ping", {"222"}, lines))
    throw EccError(link_->LastErrorText);
  if (!link_->ExecuteCommand("info", {"TYPE", "MOD", "VER", "FDIN", "FMIN"}, lines))
    throw EccError(link_->LastErrorText);
  DeviceType = InfoValue(lines, "TYPE");
  Model = InfoValue(lines, "MOD");
  Fdin = InfoValue(lines, "FDIN");
  Version = InfoValue(lines, "VER");
  Fmin = InfoValue(lines, "FMIN");
}

void TTarvikDevice::CloseDevice() {
  Model.clear();
  Fdin.clear();
  Version.clear();
  link_->Close();
}

bool TTarvikDevice::IsActive() const {
  return link_ && link_->Connected();
}

void TTarvikDevice::SendFailed(const std::string& command) {
  // Keeps the link's lines and appends the command as a tag, e.g. ending in "[SendCommand:info]".
  LastErrorText = link_->LastErrorText + "\r\n[SendCommand:" + command + "]";
}

bool TTarvikDevice::SendCommand(const std::string& command, std::string& text) {
  if (link_->ExecuteCommand(command, text)) return true;
  SendFailed(command);
  return false;
}

bool TTarvikDevice::SendCommand(const std::string& command, std::vector<std::string>& lines) {
  if (link_->ExecuteCommand(command, lines)) return true;
  SendFailed(command);
  return false;
}

}  // namespace journal
