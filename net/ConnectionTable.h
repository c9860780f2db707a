#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Sockets.h"

namespace net {

enum class TConnectionPhase {
  Idle,      // waiting for a request's first byte
  Reading,   // reading a request
  Handling,  // the service's Handle runs
  Writing,   // writing an answer (and closing after it)
};

// One connection as the table knows it. Phase and Dropped change under the table's lock only.
struct TConnectionSlot {
  uint64_t Serial = 0;  // in the order of acceptance: the lowest is the oldest
  TConnectionPhase Phase = TConnectionPhase::Idle;
  bool Dropped = false;  // closed for room or by Stop: it ends at its next wait
  bool Ended = false;    // its thread is done with it
  platform::Waker Wake;  // ends the connection's wait for input at once
  std::thread Thread;    // started, joined and forgotten by the accepting thread only
};

// The open connections and their phases: who may be closed to make room for a new connection
// (the oldest idle or slow one, never one whose request is being handled), and what Stop
// closes at once.
class TConnectionTable {
 public:
  explicit TConnectionTable(std::size_t maxConnections) : max_(maxConnections) {}
  ~TConnectionTable() { JoinAll(); }
  TConnectionTable(const TConnectionTable&) = delete;
  TConnectionTable& operator=(const TConnectionTable&) = delete;

  // Room for one more: at the limit the oldest idle or reading connection is dropped to make it.
  // False when every connection is busy with a request (the new one is then refused).
  bool MakeRoom();
  // A slot for a new connection, counted at once; its thread is the caller's to start.
  TConnectionSlot& Add();
  // The connection moves to another phase; false when it must end instead (dropped, or the
  // server stopping). Writing is always allowed: an answer that was handled is written.
  bool Enter(TConnectionSlot& slot, TConnectionPhase phase);
  // The connection's thread is done with the slot.
  void End(TConnectionSlot& slot);

  // Drops every idle or reading connection; the others end after their answer.
  void Stop();
  bool Stopping() const;
  // Open connections, not counting those dropped and on their way out.
  std::size_t Count() const;

  // Joins the threads of the connections that ended and forgets them.
  void Reap();
  // Waits for every connection to end (after Stop, which makes that prompt).
  void JoinAll();

 private:
  using TSlots = std::list<std::unique_ptr<TConnectionSlot>>;
  static void Join(TSlots& slots);
  std::size_t CountLocked() const;
  static bool Droppable(const TConnectionSlot& slot);

  const std::size_t max_;
  mutable std::mutex mutex_;
  TSlots slots_;
  uint64_t nextSerial_ = 1;
  bool stopping_ = false;
};

}  // namespace net
