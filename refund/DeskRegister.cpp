/*
 * Opens the refund register a desk works with, either in memory for demo or at the configured file
 * or server location. It binds the register to the desk's identity file, so a desk keeps to one
 * register. StartNewRegister is the deliberate way to begin another: it refuses an existing file,
 * forgets the known register, then opens and accepts the new one.
 */
#include "refund/DeskRegister.h"

#include "base/CustomMessages.h"
#include "base/StrResUnit.h"
#include "base/UConstUnit.h"
#include "platform/Files.h"
#include "refund/DeskIdentity.h"
#include "register/OpenRegister.h"

namespace {

std::unique_ptr<refreg::RefundRegister> OpenAt(const std::string& location) {
  try {
    // The pending store's path is the register file path with its last extension replaced. For
    // example, "refunds.db" gives "refunds.pending"; a path with no '.' simply gets ".pending"
    // appended.
    return refreg::OpenDeskStore(
        location, RegisterFilePath().substr(0, RegisterFilePath().rfind('.')) + ".pending");
  } catch (const refreg::RegisterError& e) {
    // The operator text shows the redacted location, while the register's own error text goes into
    // the detail.
    throw EUserMsgError(msgRegisterError + " " + refreg::RedactedLocation(location), e.what(),
                        TFailureKind::RegisterUnavailable);
  }
}

}  // namespace

TDeskRegister OpenDeskRegister(bool demo) {
  // The demo register lives in memory and is never checked against the desk's identity file.
  if (demo) return {refreg::OpenRefundRegister(":memory:"), "demo"};
  const std::string location = RegisterLocation();
  const bool file = !refreg::IsServerUri(location);
  if (file) PrepareRegisterFile(location);
  TDeskIdentity desk(DeskIdentityPath());
  // Only a register file that vanished can be made again silently: refuse instead.
  if (file && !platform::IsExistingFile(location) && !desk.KnownRegister().empty())
    throw EUserMsgError(
        msgRegisterMissing + " " + location + "\r" + msgStartNewRegister,
        "The register file " + location + " is missing although this desk has used a register",
        TFailureKind::RegisterUnavailable);
  TDeskRegister opened{OpenAt(location), ""};
  // Acceptance needs the opened store's id. A mismatch throws before any desk id is read or made.
  desk.AcceptRegister(opened.Store->RegisterId(), refreg::RedactedLocation(location));
  opened.DeskId = desk.Id();
  return opened;
}

std::string StartNewRegister() {
  const std::string location = RegisterLocation();
  const bool file = !refreg::IsServerUri(location);
  if (file && platform::IsExistingFile(location))
    throw EUserMsgError(msgRegisterExists + " " + location,
                        "A register file is there already: " + location,
                        TFailureKind::RegisterUnavailable);
  if (file) PrepareRegisterFile(location);
  TDeskIdentity desk(DeskIdentityPath());
  // Forgetting comes first, so the new register's id is stored rather than refused.
  desk.ForgetRegister();
  TDeskRegister opened{OpenAt(location), ""};
  desk.AcceptRegister(opened.Store->RegisterId(), refreg::RedactedLocation(location));
  // Called only so the desk id exists once the new register is set up.
  desk.Id();
  return refreg::RedactedLocation(location);
}
