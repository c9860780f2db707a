#pragma once

#include <string>

namespace refreg {

// A register location that names a PostgreSQL server: "postgresql://..." or "postgres://...",
// the scheme in any case.
bool IsServerUri(const std::string& location);

// The same URI with its scheme in lower case, as the client library takes it.
std::string NormalizedServerUri(const std::string& uri);

// The location without its password, for logs and messages: the password of the user part
// ("user:secret@host") and any "password" parameter are left out. A file path comes back as it is.
std::string RedactedLocation(const std::string& location);

}  // namespace refreg
