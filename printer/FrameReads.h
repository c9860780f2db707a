#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TComPort;

namespace platform {
class Deadline;
}

namespace printer {

// How long `bytes` take on the port's line (8N1 at its bit rate), in whole milliseconds rounded up.
int64_t LineTimeMs(const TComPort& port, size_t bytes);

// Reads the bytes of an answer that has begun, each wait as one read of the port: while this
// lives, a read ends when all the bytes asked for are there, at a total time-out set for that
// read alone, or once the line has paused for the port's read interval after some came. The port's
// per-byte share of the total is off meanwhile; the port's read time-outs as they were, on which
// the single-byte polls rely, are back when this ends.
class FrameReads {
 public:
  explicit FrameReads(TComPort& port);
  ~FrameReads();
  FrameReads(const FrameReads&) = delete;
  FrameReads& operator=(const FrameReads&) = delete;

  // Up to `count` bytes: what came by the time the read ended; empty only once `limit` has
  // passed with nothing come. A port error is waited out like silence, as the byte polls do.
  std::string UpTo(size_t count, const platform::Deadline& limit);

 private:
  TComPort& port_;
  int32_t multiplier_;
  int32_t constant_;
};

}  // namespace printer
