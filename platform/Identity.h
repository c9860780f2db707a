#pragma once

#include <string>

namespace platform {

// The operating-system user running the program ("" when it has no name) and the machine's host
// name: they say in the refund register who printed a refund, and at which desk.
std::string OsUserName();
std::string HostName();

// `hexDigits` random lower-case hex digits (a multiple of 8), for the ids of desks, registers
// and temporary files.
std::string RandomHex(int hexDigits);

}  // namespace platform
