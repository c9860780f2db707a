#pragma once

#include <span>

#include "register/Migration.h"
#include "register/PgConnection.h"

namespace refreg {

// The server's schema steps, from version 1 on: the same tables, columns and rules as the
// SQLite store's, in the server's dialect.
std::span<const Migration> PgRegisterMigrations();

// Brings the connected database to the last step. A database whose refund_attempt table has no
// schema_version beside it, or a register of a newer version, is refused (RegisterError Open)
// before anything is written. Each step runs in one transaction under a lock of its own, so that
// two desks opening a new database at once apply each step once.
void MigratePgRegister(PgConnection& conn, std::span<const Migration> migrations);

}  // namespace refreg
