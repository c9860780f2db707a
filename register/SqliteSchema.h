#pragma once

#include <memory>
#include <span>
#include <string>

#include "register/Migration.h"
#include "register/SqliteConnection.h"

namespace refreg {

// The steps of this program, from version 1 on.
std::span<const Migration> RegisterMigrations();

// Opens the register file. A file that is not a database, a database of another kind or a
// register of a newer version is refused (RegisterError Open) before anything is written to it.
// Otherwise it switches to write-ahead logging with full syncs and applies the missing steps.
std::unique_ptr<SqliteConnection> OpenRegisterDatabase(const std::string& path,
                                                       std::span<const Migration> migrations,
                                                       int busyTimeoutMs);

}  // namespace refreg
