#pragma once

#include <string>

namespace platform {

// The operating-system user running the program ("" when it has no name) and the machine's host
// name: they say in the refund register who printed a refund, and at which desk.
std::string OsUserName();
std::string HostName();

}  // namespace platform
