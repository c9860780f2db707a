#include "refund/LetterMappings.h"

char TaxGroupLetter(int32_t taxGrp) {
  const int64_t code = static_cast<int64_t>(taxGrp) + 191;
  // Outside one byte the letter would wrap around onto a valid group; send a byte that the
  // driver refuses instead, so the refund stops rather than printing a wrong tax group. It is a
  // printable one, as the log line of the article quotes it.
  if (code < 1 || code > 255) return '?';
  return static_cast<char>(static_cast<unsigned char>(code));
}

char PayTypeLetter(int32_t payType) {
  static const char kLetters[] = "NCDIJKLMQR";  // types 2 to 11
  if (payType >= 2 && payType <= 11) return kLetters[payType - 2];
  return 'P';
}

const char* BoolToYesNo(bool value) {
  return value ? "Yes" : "No";
}
