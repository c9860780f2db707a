#pragma once

#include <functional>
#include <string>

// The operator text of a printer failure during a refund, from the driver's LastError and
// LastErrorText; errorMessage gives the English text of an error code (the driver's ErrorMessage).
std::string DescribePrinterError(int lastError, const std::string& lastErrorText,
                                 const std::function<std::string(int)>& errorMessage);
