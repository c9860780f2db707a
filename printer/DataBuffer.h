#pragma once

#include <string>

namespace printer {

// A growable array of bytes (frames, request and answer data, status bytes). A std::string keeps
// them one character per byte, which is also how the answers are read as text.
using TDataBuffer = std::string;

}  // namespace printer
