#pragma once

#include <ctime>
#include <string>

namespace refreg {

// "YYYY-MM-DD HH:MM:SS" in local time: sorts as text, reads at the till.
std::string LocalTimeText(std::time_t when);
std::string NowLocalTimeText();

}  // namespace refreg
