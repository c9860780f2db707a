#pragma once

#include <string>

#include "platform/DecimalText.h"

namespace printer {

// Numbers as the printer's requests carry them: "." as the separator, no thousands separator.

// Exactly `decimals` digits after the point, the decimal value rounded half away from zero
// (2.675 -> "2.68", -5 -> "-5.00"); a result of zero has no sign.
using platform::FormatFixed;

// Up to six decimals, trailing zeros (and a bare point) dropped: 1.95583 -> "1.95583", 2 -> "2".
std::string FormatRate(double value);

// A date-time (days since 1899-12-30) written "YYYY-MM-DDThh:nn:ss".
std::string FormatIsoDateTime(double dateTime);

}  // namespace printer
