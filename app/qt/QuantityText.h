#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Quantities as the operator reads and types them in the preview, in thousandths.

// "2.000", "0.250".
std::string QuantityText(int64_t milli);

// "2", "1.5", "0,25", " 3 ": digits with at most three decimals after '.' or ',' (at least one
// digit in all, at most nine before the separator); nothing for anything else. Zero is a number
// here: whether it can be refunded is for the form to say.
std::optional<int64_t> ParseQuantity(std::string_view text);
