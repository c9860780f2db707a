#pragma once

#include <memory>
#include <span>
#include <string>

#include "register/Migration.h"
#include "register/SqliteConnection.h"

namespace refreg {

// Opens the register file, bound to the file it names now (SqliteConnection::RefuseIfNotBound).
//
// A path that names nothing gets a new register: made complete under a name of its own beside
// it ("<path>.new-<random>", every step applied, closed and synced), then renamed into place
// without replacing anything. A zero-length file at the path can then only be damage, and
// is refused (RegisterError Open) untouched, as is anything else that is not a register of this
// program's version or older (SqliteSchema's BringUpToDate). When another program made the
// register meanwhile, its file is opened and the one made here removed. ":memory:" is a new
// register in memory.
std::unique_ptr<SqliteConnection> OpenRegisterDatabase(const std::string& path,
                                                       std::span<const Migration> migrations,
                                                       int busyTimeoutMs);

}  // namespace refreg
