/*
 * Simulates serial ports in memory for tests: a MemorySerialLine is the far end a test drives,
 * feeding bytes now or later, changing modem signals, raising line errors, capping how much can be
 * written and injecting errors per operation, while a MemorySerialBackend is the host-side handle
 * that the code under test opens by port name. Both sides lock the line's one mutex, and every
 * change notifies its condition variable so blocked reads, writes and event waits re-check.
 * Scheduled bytes only reach the receive buffer when a read or a status query looks at the clock,
 * and all waiting follows whichever clock is current. ScopedMemorySerialPorts keeps a table of
 * named lines and hands a ScopedSerialBackendFactory a lookup into that table, creating each line
 * the first time a test asks for it.
 */
#include "support/MemorySerialBackend.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "platform/Clock.h"

namespace platform {

// ---------------------------------------------------------------- the far end

void MemorySerialLine::Feed(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(m_);
  toHost_ += bytes;
  // Only non-empty input raises the receive event, and SignalLocked keeps it only if the host has
  // armed it.
  if (!bytes.empty()) SignalLocked(kEvRxChar);
}

void MemorySerialLine::FeedAfter(int64_t delayMs, const std::string& bytes) {
  std::lock_guard<std::mutex> lock(m_);
  // A negative delay counts as zero. The notify lets a waiting read recompute its wait against the
  // new earliest arrival, since WaitLocked shortens waits to that time.
  scheduled_.emplace(CurrentClock().NowMs() + std::max<int64_t>(delayMs, 0), bytes);
  cv_.notify_all();
}

std::string MemorySerialLine::TakeWritten() {
  std::lock_guard<std::mutex> lock(m_);
  // written_ is cleared after the move so it is surely empty, and the notify wakes writes blocked
  // on the capacity, because Write measures room against written_.size().
  std::string out = std::move(written_);
  written_.clear();
  cv_.notify_all();
  return out;
}

std::string MemorySerialLine::Written() const {
  std::lock_guard<std::mutex> lock(m_);
  return written_;
}

void MemorySerialLine::SetResponder(Responder responder) {
  std::lock_guard<std::mutex> lock(m_);
  // Write copies the responder under the lock and calls it after unlocking, so a responder may
  // call Feed on the same line without deadlock.
  responder_ = std::move(responder);
}

void MemorySerialLine::Hangup() {
  std::lock_guard<std::mutex> lock(m_);
  // Blocked reads and writes wake and return EIO at their next check. Reconnect does not notify,
  // as nothing waits for the line to come back.
  gone_ = true;
  cv_.notify_all();
}

void MemorySerialLine::Reconnect() {
  std::lock_guard<std::mutex> lock(m_);
  gone_ = false;
}

void MemorySerialLine::SetModemSignals(const SerialModemSignals& s) {
  std::lock_guard<std::mutex> lock(m_);
  // CTS, DSR and RLSD raise an event on any change, ring only on a rise: ring going from true to
  // false raises nothing.
  uint16_t changed = 0;
  if (s.cts != signals_.cts) changed |= kEvCts;
  if (s.dsr != signals_.dsr) changed |= kEvDsr;
  if (s.rlsd != signals_.rlsd) changed |= kEvRlsd;
  if (s.ring && !signals_.ring) changed |= kEvRing;
  signals_ = s;
  SignalLocked(changed);
}

void MemorySerialLine::RaiseLineErrors(uint32_t bits) {
  std::lock_guard<std::mutex> lock(m_);
  // Errors accumulate until QueueStatus reads and clears them; a break bit adds the break event to
  // the error event.
  lineErrors_ |= bits;
  SignalLocked(static_cast<uint16_t>(kEvErr | ((bits & kLineBreak) ? kEvBreak : 0)));
}

void MemorySerialLine::SetWriteCapacity(int64_t bytes) {
  std::lock_guard<std::mutex> lock(m_);
  // A negative capacity means no limit, since Write only caps room when writeCapacity_ >= 0; the
  // notify lets blocked writes measure room again.
  writeCapacity_ = bytes;
  cv_.notify_all();
}

void MemorySerialLine::SetFailure(MemoryOp op, int err) {
  std::lock_guard<std::mutex> lock(m_);
  failures_[op] = err;
}

void MemorySerialLine::SetOpenError(int err) {
  std::lock_guard<std::mutex> lock(m_);
  openError_ = err;
}

bool MemorySerialLine::Gone() const {
  std::lock_guard<std::mutex> lock(m_);
  return gone_;
}

bool MemorySerialLine::IsOpen() const {
  std::lock_guard<std::mutex> lock(m_);
  return open_;
}

int MemorySerialLine::OpenCount() const {
  std::lock_guard<std::mutex> lock(m_);
  return openCount_;
}

int32_t MemorySerialLine::BytesWaitingForHost() const {
  std::lock_guard<std::mutex> lock(m_);
  return static_cast<int32_t>(toHost_.size());
}

SerialLineSettings MemorySerialLine::LineSettings() const {
  std::lock_guard<std::mutex> lock(m_);
  return settings_;
}

SerialTimeouts MemorySerialLine::Timeouts() const {
  std::lock_guard<std::mutex> lock(m_);
  return timeouts_;
}

int32_t MemorySerialLine::InputSize() const {
  std::lock_guard<std::mutex> lock(m_);
  return inputSize_;
}

int MemorySerialLine::PurgeCount() const {
  std::lock_guard<std::mutex> lock(m_);
  return purgeCount_;
}

uint16_t MemorySerialLine::ArmedEvents() const {
  std::lock_guard<std::mutex> lock(m_);
  return eventMask_;
}

int MemorySerialLine::EventWakeups() const {
  std::lock_guard<std::mutex> lock(m_);
  return eventWakeups_;
}

void MemorySerialLine::MoveDueLocked(int64_t now) {
  bool moved = false;
  // Moves every entry due by now from the front of scheduled_, then signals the receive event once
  // for the whole batch.
  while (!scheduled_.empty() && scheduled_.begin()->first <= now) {
    toHost_ += scheduled_.begin()->second;
    scheduled_.erase(scheduled_.begin());
    moved = true;
  }
  if (moved) SignalLocked(kEvRxChar);
}

int64_t MemorySerialLine::NextArrivalLocked() const {
  return scheduled_.empty() ? -1 : scheduled_.begin()->first;
}

int MemorySerialLine::FailureLocked(MemoryOp op) const {
  auto it = failures_.find(op);
  return it == failures_.end() ? 0 : it->second;
}

void MemorySerialLine::SignalLocked(uint16_t events) {
  // Events the host has not armed are discarded, not kept for a later arming.
  pendingEvents_ |= events & eventMask_;
  cv_.notify_all();
}

void MemorySerialLine::ArmLocked(uint16_t mask) {
  // Re-arming drops pending events outside the new mask. If the receive event is newly armed while
  // bytes already wait, it is set at once, so a waiter is not stuck on data that arrived before
  // arming.
  const bool rxNewlyArmed = (mask & kEvRxChar) && !(eventMask_ & kEvRxChar);
  eventMask_ = mask;
  pendingEvents_ &= mask;
  if (rxNewlyArmed && !toHost_.empty()) pendingEvents_ |= kEvRxChar;
  cv_.notify_all();
}

// Waits up to waitMs (-1: without limit) for the far end, on the clock in force.
void MemorySerialLine::WaitLocked(std::unique_lock<std::mutex>& lock, int64_t waitMs) {
  // A scheduled arrival shortens the wait, so even an unlimited wait wakes when the next bytes
  // fall due: waitMs 500 with an arrival 120 ms away waits 120.
  const int64_t next = NextArrivalLocked();
  if (next >= 0) {
    const int64_t untilNext = std::max<int64_t>(next - CurrentClock().NowMs(), 0);
    waitMs = waitMs < 0 ? untilNext : std::min(waitMs, untilNext);
  }
  if (waitMs < 0) {
    cv_.wait(lock);
  } else if (&CurrentClock() == &SteadyClock()) {
    cv_.wait_for(lock, std::chrono::milliseconds(waitMs));
  } else {
    lock.unlock();
    CurrentClock().SleepMs(waitMs);
    lock.lock();
  }
}

// ---------------------------------------------------------------- the host side

MemorySerialBackend::MemorySerialBackend(
    std::function<std::shared_ptr<MemorySerialLine>(const std::string&)> lookup)
    : lookup_(std::move(lookup)) {}

MemorySerialBackend::~MemorySerialBackend() {
  Close();
}

int MemorySerialBackend::Open(const std::string& portName) {
  // An unknown name gives ENOENT, an injected open error comes before EBUSY, and a line already
  // open in another backend gives EBUSY.
  std::shared_ptr<MemorySerialLine> line = lookup_(portName);
  if (!line) return ENOENT;
  std::lock_guard<std::mutex> lock(line->m_);
  if (line->openError_ != 0) return line->openError_;
  if (line->open_) return EBUSY;
  line->open_ = true;
  // Each open starts with events running but none armed or pending, whatever the previous session
  // left.
  line->eventsStopped_ = false;
  line->pendingEvents_ = 0;
  line->eventMask_ = 0;
  ++line->openCount_;
  line_ = std::move(line);
  return 0;
}

void MemorySerialBackend::Close() {
  if (!line_) return;
  std::lock_guard<std::mutex> lock(line_->m_);
  line_->open_ = false;
  // Stopping events makes a WaitEvents blocked on this line return ECANCELED.
  line_->eventsStopped_ = true;
  line_->cv_.notify_all();
  line_.reset();
}

int MemorySerialBackend::SetQueueSizes(int32_t inputSize, int32_t) {
  if (!line_) return EBADF;
  std::lock_guard<std::mutex> lock(line_->m_);
  if (int err = line_->FailureLocked(MemoryOp::kQueueSizes)) return err;
  line_->inputSize_ = inputSize;
  return 0;
}

int MemorySerialBackend::SetLineSettings(const SerialLineSettings& settings) {
  if (!line_) return EBADF;
  std::lock_guard<std::mutex> lock(line_->m_);
  if (int err = line_->FailureLocked(MemoryOp::kLineSettings)) return err;
  line_->settings_ = settings;
  return 0;
}

int MemorySerialBackend::SetTimeouts(const SerialTimeouts& timeouts) {
  if (!line_) return EBADF;
  std::lock_guard<std::mutex> lock(line_->m_);
  if (int err = line_->FailureLocked(MemoryOp::kTimeouts)) return err;
  line_->timeouts_ = timeouts;
  return 0;
}

int MemorySerialBackend::Read(void* buffer, int32_t count, int32_t* done) {
  *done = 0;
  if (!line_) return EBADF;
  MemorySerialLine& l = *line_;
  std::unique_lock<std::mutex> lock(l.m_);
  if (int err = l.FailureLocked(MemoryOp::kRead)) return err;
  char* out = static_cast<char*>(buffer);
  // SerialReadRule, fed the line's timeouts, decides how long each pass may still wait and is told
  // when bytes arrive.
  SerialReadRule rule(l.timeouts_, count, CurrentClock().NowMs());
  int32_t got = 0;
  for (;;) {
    l.MoveDueLocked(CurrentClock().NowMs());
    const size_t take = std::min(l.toHost_.size(), static_cast<size_t>(count - got));
    if (take > 0) {
      std::memcpy(out + got, l.toHost_.data(), take);
      l.toHost_.erase(0, take);
      got += static_cast<int32_t>(take);
      *done = got;
      rule.BytesArrived(CurrentClock().NowMs());
    }
    if (got == count) break;
    // A hang-up returns EIO only while bytes are still owed, and bytes already copied stay counted
    // in done.
    if (l.gone_) return EIO;
    const int64_t wait = rule.WaitMs(CurrentClock().NowMs());
    // A zero wait ends the read with what it has, possibly nothing, and still returns 0.
    if (wait == 0) break;
    l.WaitLocked(lock, wait);
  }
  return 0;
}

int MemorySerialBackend::Write(const void* buffer, int32_t count, int32_t* done) {
  *done = 0;
  if (!line_) return EBADF;
  MemorySerialLine& l = *line_;
  std::unique_lock<std::mutex> lock(l.m_);
  if (int err = l.FailureLocked(MemoryOp::kWrite)) return err;
  const char* in = static_cast<const char*>(buffer);
  SerialWriteRule rule(l.timeouts_, count, CurrentClock().NowMs());
  int32_t sent = 0;
  for (;;) {
    if (l.gone_) return EIO;
    // Example: capacity 10 with 8 bytes already written and count 5 puts 2 bytes in now; the rest
    // waits for TakeWritten to free room or for the rule to end the write.
    int64_t room = count - sent;
    if (l.writeCapacity_ >= 0)
      room = std::min<int64_t>(room, l.writeCapacity_ - static_cast<int64_t>(l.written_.size()));
    if (room > 0) {
      l.written_.append(in + sent, static_cast<size_t>(room));
      sent += static_cast<int32_t>(room);
      *done = sent;
    }
    if (sent == count) break;
    const int64_t wait = rule.WaitMs(CurrentClock().NowMs());
    if (wait == 0) break;
    l.WaitLocked(lock, wait);
  }
  MemorySerialLine::Responder responder = l.responder_;
  lock.unlock();
  // The responder sees only the bytes accepted, so a partly refused write is answered partly.
  if (responder && sent > 0) responder(l, std::string(in, static_cast<size_t>(sent)));
  return 0;
}

int MemorySerialBackend::Purge(bool input, bool) {
  if (!line_) return EBADF;
  std::lock_guard<std::mutex> lock(line_->m_);
  if (int err = line_->FailureLocked(MemoryOp::kPurge)) return err;
  ++line_->purgeCount_;
  // Only the input purge clears anything: written bytes are kept for the test to inspect.
  if (input) line_->toHost_.clear();
  return 0;
}

int MemorySerialBackend::QueueStatus(int32_t* inputCount, uint32_t* lineErrors) {
  *inputCount = 0;
  *lineErrors = 0;
  if (!line_) return EBADF;
  std::lock_guard<std::mutex> lock(line_->m_);
  if (int err = line_->FailureLocked(MemoryOp::kQueueStatus)) return err;
  line_->MoveDueLocked(CurrentClock().NowMs());
  *inputCount = static_cast<int32_t>(line_->toHost_.size());
  *lineErrors = std::exchange(line_->lineErrors_, 0u);
  return 0;
}

int MemorySerialBackend::ModemStatus(SerialModemSignals* signals) {
  *signals = SerialModemSignals{};
  if (!line_) return EBADF;
  std::lock_guard<std::mutex> lock(line_->m_);
  if (int err = line_->FailureLocked(MemoryOp::kModemStatus)) return err;
  *signals = line_->signals_;
  return 0;
}

int MemorySerialBackend::StartEvents(uint16_t mask) {
  if (!line_) return EBADF;
  std::lock_guard<std::mutex> lock(line_->m_);
  line_->ArmLocked(mask);
  return 0;
}

int MemorySerialBackend::SetEventMask(uint16_t mask) {
  if (!line_) return EBADF;
  std::lock_guard<std::mutex> lock(line_->m_);
  line_->ArmLocked(mask);
  return 0;
}

int MemorySerialBackend::WaitEvents(uint16_t* events) {
  *events = 0;
  // Holding its own reference keeps the line alive for the wait even after line_ is reset.
  std::shared_ptr<MemorySerialLine> line = line_;
  if (!line) return ECANCELED;
  std::unique_lock<std::mutex> lock(line->m_);
  line->cv_.wait(
      lock, [&] { return line->eventsStopped_ || (line->pendingEvents_ & line->eventMask_) != 0; });
  if (line->eventsStopped_) return ECANCELED;
  *events = line->pendingEvents_ & line->eventMask_;
  line->pendingEvents_ = 0;
  ++line->eventWakeups_;
  return 0;
}

void MemorySerialBackend::StopEvents() {
  std::shared_ptr<MemorySerialLine> line = line_;
  if (!line) return;
  std::lock_guard<std::mutex> lock(line->m_);
  line->eventsStopped_ = true;
  line->cv_.notify_all();
}

// Nothing to release: StopEvents already wakes the waiter and Close stops events.
void MemorySerialBackend::EndEvents() {}

// ---------------------------------------------------------------- installing it

ScopedMemorySerialPorts::ScopedMemorySerialPorts() : lines_(std::make_shared<Lines>()) {
  std::shared_ptr<Lines> lines = lines_;
  // The lookup captures the shared table, not this object, so backends made by the factory keep a
  // valid table.
  auto lookup = [lines](const std::string& name) -> std::shared_ptr<MemorySerialLine> {
    std::lock_guard<std::mutex> lock(lines->m);
    auto it = lines->byName.find(name);
    return it == lines->byName.end() ? nullptr : it->second;
  };
  factory_ = std::make_unique<ScopedSerialBackendFactory>(
      [lookup] { return std::make_unique<MemorySerialBackend>(lookup); });
}

ScopedMemorySerialPorts::~ScopedMemorySerialPorts() = default;

std::shared_ptr<MemorySerialLine> ScopedMemorySerialPorts::Line(const std::string& portName) {
  std::lock_guard<std::mutex> lock(lines_->m);
  // operator[] creates the slot and it is filled once, so every call for a name returns the same
  // line, while a name never asked for makes Open fail with ENOENT.
  std::shared_ptr<MemorySerialLine>& line = lines_->byName[portName];
  if (!line) line = std::make_shared<MemorySerialLine>();
  return line;
}

}  // namespace platform
