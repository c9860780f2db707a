#pragma once

#include <memory>
#include <span>
#include <string>

#include "register/RefundRegister.h"
#include "register/SqliteSchema.h"

namespace refreg {

// The register in an SQLite file (":memory:" keeps it in memory for the run, as the demo does).
// Calls may come from several threads; they run one at a time.
// Throws RegisterError(Open) for a file that cannot be opened or created, is not a database, is
// empty (zero length, or a database without tables), a database of another kind or a register of
// a newer version; such a file is left as it was. A new register is made complete beside the path
// and renamed into place (SqliteFile.h). The register is bound to the file it opened: once the
// path no longer names that file, every write throws RegisterError(Open) and records nothing.
std::unique_ptr<RefundRegister> OpenSqliteRegister(const std::string& path);

// How long a call waits for another program's write to end before it fails as Busy.
inline constexpr int kRegisterBusyTimeoutMs = 5000;

// The same with a chosen list of schema steps and wait (tests).
std::unique_ptr<RefundRegister> OpenSqliteRegister(const std::string& path,
                                                   std::span<const Migration> migrations,
                                                   int busyTimeoutMs = kRegisterBusyTimeoutMs);

}  // namespace refreg
