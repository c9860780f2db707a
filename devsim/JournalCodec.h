#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devsim {

// The journal link's frames as the device sees them: 1B 1B, a header of frame number (one hex
// digit), type letter and data length (four hex digits), the data, and four hex digits of a
// CRC-16 (polynomial 0x8005, initial 0, not reflected, no final XOR) over header and data.

uint16_t JournalCrc(std::string_view bytes);
std::string Hex4(unsigned value);

struct JournalFrame {
  int number = 0;
  char type = 0;
  std::string data;
  std::string raw;  // the frame's bytes as they came, from the first 1B to the last CRC digit
};

// A complete frame as the device sends it.
std::string EncodeJournalFrame(int number, char type, std::string_view data);

// Splits the incoming byte stream into frames. Bytes outside frames (the plain-text access code,
// the printer's frames) are kept apart so the caller can look for the access code in them.
class JournalFrameReader {
 public:
  enum class Result { kNone, kFrame, kBadCrc };
  // Adds received bytes.
  void Feed(std::string_view bytes);
  // The next complete frame, if any; kBadCrc still fills `frame` (header and data as received).
  Result Next(JournalFrame& frame);
  // Takes the bytes seen outside frames since the last call.
  std::string TakeLoose();
  // Drops a frame that was begun but never finished.
  void Reset();
  bool InFrame() const { return !pending_.empty(); }

 private:
  std::string pending_;  // from the first 1B of a frame being read
  std::string loose_;
};

}  // namespace devsim
