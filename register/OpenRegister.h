#pragma once

#include <memory>
#include <string>

#include "register/RefundRegister.h"
#include "register/ServerUri.h"  // RedactedLocation, for logs

namespace refreg {

// The register at `location`: a "postgresql://" or "postgres://" URI names a server, anything
// else an SQLite file (":memory:" keeps it in memory for the run). Throws RegisterError(Open)
// as the store does.
std::unique_ptr<RefundRegister> OpenRefundRegister(const std::string& location);

// The register a desk works with: OpenRefundRegister's, a server's wrapped in a PendingRegister
// whose updates kept aside while the server is out of reach wait in the file `pendingPath`.
std::unique_ptr<RefundRegister> OpenDeskStore(const std::string& location,
                                              const std::string& pendingPath);

}  // namespace refreg
