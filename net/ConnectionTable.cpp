/*
 * Keeps the list of connection slots under one mutex, so the accepting thread and the connection
 * threads agree on who may be dropped. Slots stay in the list until Reap or JoinAll moves them out
 * and joins their threads outside the lock.
 */
#include "net/ConnectionTable.h"

namespace net {

bool TConnectionTable::Droppable(const TConnectionSlot& slot) {
  return !slot.Ended && !slot.Dropped &&
         (slot.Phase == TConnectionPhase::Idle || slot.Phase == TConnectionPhase::Reading);
}

std::size_t TConnectionTable::CountLocked() const {
  std::size_t count = 0;
  // Dropped slots leave the count at once, even while their thread still runs, so room made by a
  // drop is usable immediately.
  for (const auto& slot : slots_) count += !slot->Ended && !slot->Dropped ? 1 : 0;
  return count;
}

bool TConnectionTable::MakeRoom() {
  std::lock_guard lock(mutex_);
  if (CountLocked() < max_) return true;
  // The list is in the order of acceptance: the first droppable one is the oldest.
  for (auto& slot : slots_) {
    if (Droppable(*slot)) {
      slot->Dropped = true;
      slot->Wake.Raise();
      return true;
    }
  }
  return false;
}

TConnectionSlot& TConnectionTable::Add() {
  // Built before the lock is taken; the list owns it, so the returned reference stays valid until
  // Reap or JoinAll removes it.
  auto slot = std::make_unique<TConnectionSlot>();
  std::lock_guard lock(mutex_);
  slot->Serial = nextSerial_++;
  slots_.push_back(std::move(slot));
  return *slots_.back();
}

bool TConnectionTable::Enter(TConnectionSlot& slot, TConnectionPhase phase) {
  std::lock_guard lock(mutex_);
  if (phase != TConnectionPhase::Writing && (slot.Dropped || stopping_)) return false;
  slot.Phase = phase;
  return true;
}

void TConnectionTable::End(TConnectionSlot& slot) {
  std::lock_guard lock(mutex_);
  slot.Ended = true;
}

void TConnectionTable::Stop() {
  std::lock_guard lock(mutex_);
  stopping_ = true;
  for (auto& slot : slots_) {
    if (Droppable(*slot)) {
      slot->Dropped = true;
      slot->Wake.Raise();
    }
  }
}

bool TConnectionTable::Stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

std::size_t TConnectionTable::Count() const {
  std::lock_guard lock(mutex_);
  return CountLocked();
}

void TConnectionTable::Join(TSlots& slots) {
  for (auto& slot : slots) {
    if (slot->Thread.joinable()) slot->Thread.join();
  }
}

void TConnectionTable::Reap() {
  TSlots ended;
  {
    std::lock_guard lock(mutex_);
    for (auto it = slots_.begin(); it != slots_.end();) {
      auto next = std::next(it);
      // splice moves the node without copying, so slot references held elsewhere stay valid.
      // Joining happens after the lock is released, so threads calling End are not blocked
      // meanwhile.
      if ((*it)->Ended) ended.splice(ended.end(), slots_, it);
      it = next;
    }
  }
  Join(ended);
}

void TConnectionTable::JoinAll() {
  TSlots all;
  {
    std::lock_guard lock(mutex_);
    all.swap(slots_);
  }
  Join(all);
}

}  // namespace net
