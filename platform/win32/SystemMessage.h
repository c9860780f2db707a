#pragma once

#include <cstdint>
#include <string>

namespace platform::win32 {

// The system's text for a Win32 error number, without the trailing line break; "" when the system
// has none.
std::string SystemMessage(uint32_t error);

}  // namespace platform::win32
