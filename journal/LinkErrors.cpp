/*
 * Maps each LinkError code to its fixed message text through a lookup table built once, on the
 * first call.
 */
#include "journal/LinkErrors.h"

#include <map>

namespace journal {

const std::string& LinkErrorText(int code) {
  static const std::map<int, std::string> kTexts = {
      {leSystem, "Unexpected system error!"},
      {leOpenPort, "Fail opening com port: "},
      {lePortNotActive, "COM port is not active."},
      {leWrite, "Error writing to COM."},
      {leNoResponse, "Device does not respond."},
      {leInvalidResponse, "Invalid responce from device."},
      {leWrongFrame, "Device respond with wrong frame."},
      {leCancelled, "Device cancel data receiving."},
      {leRetryRequest, "Device respond with retry request"},
      {leChecksum, "Error in packet. Invalid checksum."},
      {leCommunication, "Communication error."},
  };
  // Unknown codes get a reference to this static empty string, which outlives every call, so
  // AddError then writes only the detail.
  static const std::string kNone;
  auto it = kTexts.find(code);
  return it == kTexts.end() ? kNone : it->second;
}

}  // namespace journal
