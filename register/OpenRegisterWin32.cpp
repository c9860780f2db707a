#include "register/OpenRegister.h"
#include "register/SqliteRegister.h"

namespace refreg {

// The Windows build has no PostgreSQL client: a server location is refused with the reason
// rather than taken for a file name.
std::unique_ptr<RefundRegister> OpenRefundRegister(const std::string& location) {
  if (IsServerUri(location)) {
    throw RegisterError(RegisterError::Kind::Open,
                        "Cannot open the refund register at " + RedactedLocation(location) +
                            ": this Windows build keeps the register in an SQLite file only and "
                            "cannot use a PostgreSQL server; leave [REGISTER] URL and "
                            "STORNO_REGISTER_URL empty");
  }
  return OpenSqliteRegister(location);
}

// Without a server there is nothing to keep aside for one.
std::unique_ptr<RefundRegister> OpenDeskStore(const std::string& location, const std::string&) {
  return OpenRefundRegister(location);
}

}  // namespace refreg
