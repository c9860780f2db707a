#pragma once

#include <span>
#include <string>

#include "register/Migration.h"
#include "register/SqliteConnection.h"

namespace refreg {

// The steps of this program, from version 1 on.
std::span<const Migration> RegisterMigrations();

// Makes the open database a register of the last step. A file that is not a database, a
// database of another kind or a register of a newer version is refused (RegisterError Open)
// before anything is written to it; so is a database without any table, unless `newRegister`
// says that it was just made for a new register. Otherwise it switches to write-ahead logging
// with full syncs and applies the missing steps.
void BringUpToDate(SqliteConnection& conn, std::span<const Migration> migrations, bool newRegister);

// The refusal of a file that should hold a register and does not (`what` says how), with how to
// start a new register deliberately.
[[noreturn]] void RefuseDamaged(const std::string& path, const std::string& what);

}  // namespace refreg
