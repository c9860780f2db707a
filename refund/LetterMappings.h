#pragma once

#include <cstdint>
#include <string>

// The printer's tax-group letter: the cp1251 character with code TaxGrp + 191 (1 -> "А" ...
// 8 -> "З"). A group outside what one byte can carry gives "?", which the driver refuses.
char TaxGroupLetter(int32_t taxGrp);

// The printer's payment letter of a payment type; any type without a letter of its own is cash "P".
char PayTypeLetter(int32_t payType);

const char* BoolToYesNo(bool value);
