/*
 * Decodes a device frame as its bytes arrive. DecodeFrame is called again with all bytes so far
 * each time more come. It reports how many bytes are still needed, a failure with code and
 * message, or a whole frame whose checksum matches. CheckHeader validates the six header
 * characters, and Fail zeroes needed so a caller's loop ends.
 */
#include "journal/LinkFrame.h"

#include <algorithm>

#include "journal/LinkCrc.h"
#include "journal/LinkErrors.h"

namespace journal {
namespace {

FrameStatus Fail(FrameStatus status, int code, std::string message) {
  status.code = code;
  status.message = std::move(message);
  status.needed = 0;
  return status;
}

std::string Count(size_t got, size_t of) {
  return "[" + std::to_string(got) + "/" + std::to_string(of) + "]";
}

// The header's checks, in the order the failures are reported: number, type, length.
FrameStatus CheckHeader(std::string_view header) {
  FrameStatus status;
  // Set before the checks, so even a rejected header appears whole in the trace.
  status.traceSize = kFrameHeaderSize;
  long number = ParseHex(header.substr(0, 1));
  char type = header[1];
  // Four hex digits cannot exceed 65535, so only the -1 branch of the length check can fire.
  long length = ParseHex(header.substr(2, 4));
  const std::string text(header);
  if (number < 0 || number > 15)
    return Fail(status, leInvalidResponse, "Invalid FRAME [" + text + "]");
  if (type < 'L' || type > 'S')
    return Fail(status, leInvalidResponse, "Invalid TYPE [" + text + "]");
  if (length < 0 || length > 65535)
    return Fail(status, leInvalidResponse, "Invalid LEN [" + text + "]");
  status.number = static_cast<int>(number);
  status.type = type;
  status.length = static_cast<size_t>(length);
  return status;
}

}  // namespace

FrameStatus DecodeFrame(std::string_view bytes, bool ended) {
  if (bytes.size() < kFrameHeaderSize) {
    FrameStatus status;
    if (ended)
      return Fail(status, leInvalidResponse,
                  "Timeout (Read HEADER " + Count(bytes.size(), kFrameHeaderSize) + ")");
    // Example: 4 bytes, not ended, gives needed 2 and traceSize 0, so the previous trace stays.
    status.needed = kFrameHeaderSize - bytes.size();
    return status;
  }
  FrameStatus status = CheckHeader(bytes.substr(0, kFrameHeaderSize));
  if (status.Failed()) return status;
  // Bytes past the announced data are not counted, so the trace never includes checksum
  // characters.
  const size_t dataGot = std::min(bytes.size() - kFrameHeaderSize, status.length);
  status.traceSize = kFrameHeaderSize + dataGot;
  const size_t crcAt = kFrameHeaderSize + status.length;
  const size_t whole = crcAt + kFrameCrcSize;
  if (bytes.size() < whole) {
    if (!ended) {
      status.needed = whole - bytes.size();
      return status;
    }
    // Example: length 3 puts the checksum at 9 and the whole frame at 13; 11 bytes, ended, report
    // "Read CRC [2/4]".
    if (dataGot < status.length)
      return Fail(status, leInvalidResponse,
                  "Timeout! (Read DATA " + Count(dataGot, status.length) + ")");
    return Fail(status, leInvalidResponse,
                "Timeout. (Read CRC " + Count(bytes.size() - crcAt, kFrameCrcSize) + ")");
  }
  // A checksum field that is not hexadecimal reads as 0.
  std::string_view crcText = bytes.substr(crcAt, kFrameCrcSize);
  long received = std::max(ParseHex(crcText), 0L);
  uint16_t computed = LinkCrc(bytes.substr(0, crcAt));
  if (received != computed)
    return Fail(status, leChecksum,
                "[" + HexDigits(computed, 4) + "/" + std::string(crcText) + "]");
  return status;
}

}  // namespace journal
