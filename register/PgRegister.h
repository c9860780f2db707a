#pragma once

#include <memory>
#include <span>
#include <string>

#include "register/Migration.h"
#include "register/PgConnection.h"
#include "register/RefundRegister.h"

namespace refreg {

// The register on a PostgreSQL server, named by a "postgresql://" or "postgres://" URI, shared by
// every desk that names the same database. Calls may come from several threads; they run one at
// a time on one connection. A lost connection is opened again at the next call.
// Throws RegisterError(Open) for an unreachable server, a refused login, a bad URI, a database
// whose tables are another program's or a register of a newer version.
std::unique_ptr<RefundRegister> OpenPgRegister(const std::string& uri);

// The same with a chosen list of schema steps and time limits (tests).
std::unique_ptr<RefundRegister> OpenPgRegister(const std::string& uri,
                                               std::span<const Migration> migrations,
                                               const PgOptions& options = PgOptions());

}  // namespace refreg
