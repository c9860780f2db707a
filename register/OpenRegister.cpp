#include "register/OpenRegister.h"

#include "register/PgRegister.h"
#include "register/SqliteRegister.h"

namespace refreg {

std::unique_ptr<RefundRegister> OpenRefundRegister(const std::string& location) {
  if (IsServerUri(location)) return OpenPgRegister(location);
  return OpenSqliteRegister(location);
}

}  // namespace refreg
