#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A quantity as the operator types it in the preview, in thousandths (shown with MilliText):
// "2", "1.5", "0,25", " 3 ": digits with at most three decimals after '.' or ',' (at least one
// digit in all, at most nine before the separator); nothing for anything else. Zero is a number
// here: whether it can be refunded is for the form to say.
std::optional<int64_t> ParseQuantity(std::string_view text);
