/*
 * Paces the bytes of one direction of a serial line. Push stamps each write with the time the line
 * is free to start it, TakeDue hands out the bytes whose character times have passed, and
 * NextDueNs and LastDueNs tell a caller when to look again. lineFreeNs_ chains the writes back to
 * back, so segments are only ever taken from the front.
 */
#include "devsim/PacedQueue.h"

#include <algorithm>
#include <climits>

namespace devsim {

void PacedQueue::Push(std::string_view bytes, int64_t nowNs) {
  if (bytes.empty()) return;
  // A write made while the line is still busy queues behind it. For example, at 100 ns per byte,
  // three bytes pushed at 0 free the line at 300, so a push at 50 starts at 300.
  double start = std::max(static_cast<double>(nowNs), lineFreeNs_);
  segments_.push_back(Segment{std::string(bytes), 0, start});
  lineFreeNs_ = start + byteNs_ * static_cast<double>(bytes.size());
}

std::string PacedQueue::TakeDue(int64_t nowNs) {
  std::string out;
  while (!segments_.empty()) {
    Segment& s = segments_.front();
    size_t due = s.bytes.size();
    if (byteNs_ > 0) {
      double elapsed = static_cast<double>(nowNs) - s.startNs;
      double arrived = elapsed <= 0 ? 0 : elapsed / byteNs_;
      // Truncation makes a byte due only once its whole character time has passed: 250 ns into a
      // segment at 100 ns per byte gives 2 bytes.
      due = std::min(due, static_cast<size_t>(arrived));
    }
    if (due <= s.taken) break;
    out.append(s.bytes, s.taken, due - s.taken);
    s.taken = due;
    if (s.taken < s.bytes.size()) break;
    segments_.pop_front();
  }
  return out;
}

void PacedQueue::Unget(std::string_view bytes) {
  if (bytes.empty()) return;
  // They were due already: they go out again first, at once.
  segments_.push_front(Segment{std::string(bytes), 0, -1e18});
}

int64_t PacedQueue::NextDueNs() const {
  if (segments_.empty()) return INT64_MAX;
  const Segment& s = segments_.front();
  if (byteNs_ <= 0) return INT64_MIN;
  // The next byte is byte number `taken`, which finishes one character time after the bytes before
  // it, hence taken + 1.
  double due = s.startNs + byteNs_ * static_cast<double>(s.taken + 1);
  return static_cast<int64_t>(due + 0.5);
}

int64_t PacedQueue::LastDueNs() const {
  if (segments_.empty()) return INT64_MAX;
  if (byteNs_ <= 0) return INT64_MIN;
  return static_cast<int64_t>(lineFreeNs_ + 0.5);
}

size_t PacedQueue::Size() const {
  size_t n = 0;
  for (const Segment& s : segments_) n += s.bytes.size() - s.taken;
  return n;
}

}  // namespace devsim
