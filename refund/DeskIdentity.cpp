/*
 * Keeps a desk's id and the id of its register as two keys in the DESK section of the settings
 * file at path_. Id creates and stores a random id on first read. AcceptRegister checks the opened
 * register against the stored one. Every write goes through Write, which turns a failed profile
 * write into EUserMsgError.
 */
#include "refund/DeskIdentity.h"

#include "base/CustomMessages.h"
#include "base/StrResUnit.h"
#include "platform/Identity.h"
#include "platform/IniFile.h"

namespace {

constexpr const char* kSection = "DESK";
constexpr const char* kIdKey = "Id";
constexpr const char* kRegisterKey = "Register";

}  // namespace

std::string TDeskIdentity::Id() {
  std::string id = platform::ReadProfileString(path_, kSection, kIdKey, "");
  // An empty read means the key is absent, so a new 32-digit hex id is made and kept.
  if (!id.empty()) return id;
  id = platform::RandomHex(32);
  Write(kIdKey, id);
  return id;
}

std::string TDeskIdentity::KnownRegister() const {
  return platform::ReadProfileString(path_, kSection, kRegisterKey, "");
}

void TDeskIdentity::AcceptRegister(const std::string& registerId, const std::string& where) {
  const std::string known = KnownRegister();
  if (known == registerId) return;
  // The first register seen is remembered.
  if (known.empty()) return Write(kRegisterKey, registerId);
  // A different register is refused and nothing is written.
  throw EUserMsgError(msgRegisterNotThisDesks + " " + where + "\r" + msgStartNewRegister,
                      "The register " + where + " (id " + registerId +
                          ") is not the one this desk has used (id " + known + ", kept in " +
                          path_ + ")",
                      TFailureKind::RegisterUnavailable);
}

void TDeskIdentity::ForgetRegister() {
  // Writing an empty value makes KnownRegister return "", so the next AcceptRegister stores the
  // new id.
  Write(kRegisterKey, "");
}

void TDeskIdentity::Write(const char* key, const std::string& value) {
  if (!platform::WriteProfileString(path_, kSection, key, value))
    throw EUserMsgError(msgDeskFileNotWritten + " " + path_,
                        "Cannot write the desk's identity file " + path_,
                        TFailureKind::RegisterUnavailable);
}
