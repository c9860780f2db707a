#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace devsim {

// Bytes on their way along one direction of a serial line. With pacing, a byte counts as arrived
// only once its whole character time has passed (at 115200 baud 8N1 a byte takes 86.8 us), one
// byte after the other; without pacing everything is due at once. Times are nanoseconds on any
// monotonic scale.
class PacedQueue {
 public:
  // byteNs 0 turns pacing off.
  explicit PacedQueue(double byteNs = 0) : byteNs_(byteNs) {}
  static double ByteNsAtBaud(int baud) { return baud > 0 ? 10.0 * 1e9 / baud : 0; }

  void SetByteNs(double byteNs) { byteNs_ = byteNs; }
  double ByteNs() const { return byteNs_; }

  void Push(std::string_view bytes, int64_t nowNs);
  // Removes and returns the bytes that have arrived by nowNs.
  std::string TakeDue(int64_t nowNs);
  // Puts bytes back at the front (a write that was only partly taken by the line).
  void Unget(std::string_view bytes);
  // When the next byte arrives; INT64_MAX when the queue is empty.
  int64_t NextDueNs() const;
  // When the last queued byte is due (INT64_MIN when nothing is paced).
  int64_t LastDueNs() const;
  bool Empty() const { return segments_.empty(); }
  size_t Size() const;

 private:
  struct Segment {
    std::string bytes;
    size_t taken = 0;
    double startNs = 0;  // the line starts sending bytes[0] here
  };
  double byteNs_;
  double lineFreeNs_ = 0;  // the line finishes the last queued byte here
  std::deque<Segment> segments_;
};

}  // namespace devsim
