#pragma once

#include <string>

namespace platform {

// True when the path names an existing regular file (following links).
bool IsExistingFile(const std::string& path);

}  // namespace platform
