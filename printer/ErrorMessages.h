#pragma once

#include <cstdint>
#include <string>

namespace printer {

// The code's text, one blank and Extra; for an unknown code just the blank and Extra.
std::string ErrorMessage(int32_t code, const std::string& extra);

// The code's bare text, "" for an unknown code.
const std::string& ErrorText(int32_t code);

}  // namespace printer
