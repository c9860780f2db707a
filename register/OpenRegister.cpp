/*
 * Picks the register implementation from the form of the location. For desks, it puts the
 * pending-update layer in front of a server store.
 */
#include "register/OpenRegister.h"

#include "register/PendingRegister.h"
#include "register/PgRegister.h"
#include "register/SqliteRegister.h"

namespace refreg {

std::unique_ptr<RefundRegister> OpenRefundRegister(const std::string& location) {
  if (IsServerUri(location)) return OpenPgRegister(location);
  return OpenSqliteRegister(location);
}

std::unique_ptr<RefundRegister> OpenDeskStore(const std::string& location,
                                              const std::string& pendingPath) {
  std::unique_ptr<RefundRegister> store = OpenRefundRegister(location);
  // An SQLite location is returned unwrapped; only a server store gets a PendingRegister over
  // pendingPath.
  if (IsServerUri(location))
    return std::make_unique<PendingRegister>(std::move(store), pendingPath);
  return store;
}

}  // namespace refreg
