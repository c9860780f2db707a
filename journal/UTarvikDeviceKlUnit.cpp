/*
 * Reads one electronic-journal receipt in two requests on the same number: first the display text,
 * then the data lines, with a pause between them.
 */
#include "journal/UTarvikDeviceKlUnit.h"

#include <vector>

#include "journal/LinkText.h"
#include "platform/Clock.h"

namespace journal {
namespace {

// The device needs a pause between the two requests for the same receipt.
constexpr int64_t kPauseBetweenRequestsMs = 1000;

bool IsBlank(char c) {
  // Bytes up to 0x20 count as blank; the unsigned cast keeps bytes from 0x80 up as text.
  return static_cast<unsigned char>(c) <= ' ';
}

}  // namespace

std::string TrimControls(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool TTarvikDeviceKl::ReadKlenReceipt(long receiptNumber) {
  ReceiptText.clear();
  ReceiptData.clear();
  std::string reason;
  const std::string n = std::to_string(receiptNumber);
  // For receipt 42 the two commands are "SKLEN 42 42 010 0" and the same line ending in "1".
  const std::string prefix = "SKLEN " + n + " " + n + " 010 ";
  std::string display;
  std::vector<std::string> lines;
  if (!IsActive()) {
    reason = "Device is not active or not connected.";
  } else if (!SendCommand(prefix + "0", display)) {
    reason = LastErrorText;
  } else {
    platform::CurrentClock().SleepMs(kPauseBetweenRequestsMs);
    ReceiptText = TrimControls(display);
    if (!SendCommand(prefix + "1", lines)) {
      reason = LastErrorText;
    } else if (lines.empty()) {
      reason = "KLEN data not recieved";
    } else {
      // A first line beginning with '=' is dropped before the rest are joined into ReceiptData.
      if (!lines.front().empty() && lines.front()[0] == '=') lines.erase(lines.begin());
      ReceiptData = JoinLines(lines);
      return true;
    }
  }
  LastErrorText = "Read KLEN failed: " + reason;
  return false;
}

}  // namespace journal
