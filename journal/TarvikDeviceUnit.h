#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/CustomMessages.h"
#include "journal/MorlanCommUnit.h"

namespace journal {

// A failure of the journal device's command layer: "Device communication error." followed, when
// the link has something to say, by CR LF and the link's lines.
class EccError : public EAbort {
 public:
  explicit EccError(const std::string& linkText);
};

// The journal device as the rest of the system sees it: opening (unlock, ping, identity), text
// commands and the last failure as one readable text ending in a bracketed tag.
class TTarvikDevice {
 public:
  TTarvikDevice();
  virtual ~TTarvikDevice();
  TTarvikDevice(const TTarvikDevice&) = delete;
  TTarvikDevice& operator=(const TTarvikDevice&) = delete;

  bool OpenDevice();
  void CloseDevice();
  bool IsActive() const;
  // Text form: `text` carries upload data in (empty: none) and the answer out.
  bool SendCommand(const std::string& command, std::string& text);
  // Lines form: the lines are uploaded and replaced by the answer's lines.
  bool SendCommand(const std::string& command, std::vector<std::string>& lines);

  TMorlanComm& Link() { return *link_; }

  uint8_t PortNumber = 1;
  std::string DeviceType;
  std::string Model;
  std::string Fdin;
  std::string Fmin;
  std::string Version;
  std::string LastErrorText;

 private:
  void ReadIdentity();
  void SendFailed(const std::string& command);

  std::unique_ptr<TMorlanComm> link_;
};

// The value of NAME in lines of the form NAME=value: the first line whose text before its first
// "=" equals the name, letter case ignored; "" when there is none.
std::string InfoValue(const std::vector<std::string>& lines, const std::string& name);

}  // namespace journal
