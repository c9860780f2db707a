#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace journal {

// A frame from the device, from its first header byte on (the sync run before it is skipped by
// the reader): six header characters (frame number, type letter, four-digit data length), the
// data, and four checksum characters.
constexpr size_t kFrameHeaderSize = 6;
constexpr size_t kFrameCrcSize = 4;

// What the bytes of a frame received so far say about it.
struct FrameStatus {
  int code = 0;         // 0, or the LinkError of the check that failed
  std::string message;  // the failure's message, as the error line's detail begins
  size_t needed = 0;    // how many more bytes the frame needs; 0 once it is whole or has failed
  // How many leading bytes make the frame's trace (header and the data so far); 0 until the
  // header is whole, because until then the trace still shows the previous frame.
  size_t traceSize = 0;
  int number = -1;  // the header's values, once it is whole and right
  char type = 0;
  size_t length = 0;

  bool Failed() const { return code != 0; }
  bool Complete() const { return code == 0 && needed == 0; }
};

// Checks the bytes of a frame received so far: the header once its six characters are there, the
// checksum once the frame is whole. `ended` says that no more bytes will come (the read that was
// to bring them gave up): a frame that is not whole then fails, naming the part that came short.
// Bytes past the frame's end are not looked at.
FrameStatus DecodeFrame(std::string_view bytes, bool ended = false);

// The data of a frame that DecodeFrame found whole.
inline std::string_view FrameData(std::string_view bytes, const FrameStatus& status) {
  return bytes.substr(kFrameHeaderSize, status.length);
}

}  // namespace journal
