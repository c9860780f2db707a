/*
 * Formats a time as local "YYYY-MM-DD HH:MM:SS". A failed conversion, or output other than 19
 * characters such as a five-digit year, gives the epoch text instead.
 */
#include "register/LocalTimeText.h"

namespace refreg {

std::string LocalTimeText(std::time_t when) {
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) return "1970-01-01 00:00:00";
  char text[32];
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return n == 19 ? std::string(text, n) : std::string("1970-01-01 00:00:00");
}

std::string NowLocalTimeText() {
  return LocalTimeText(std::time(nullptr));
}

}  // namespace refreg
