#pragma once

#include <string>

namespace platform {

// `value` with exactly `decimals` digits after a full stop ("0.00", "0.000", "0.00000" formats),
// never the locale's separator. The decimal value the double stands for (its shortest exact
// round-trip text: 2.675, not 2.67499999...) is rounded half away from zero, so 2.675 gives
// "2.68" and -5 gives "-5.00". A result that rounds to zero has no minus sign. Infinities and NaN
// give "INF", "-INF" and "NAN". `decimals` is taken within 0..30.
std::string FormatFixed(double value, int decimals);

}  // namespace platform
