/*
 * Runs submitted jobs one at a time on the worker thread started in the constructor. mutex_ guards
 * jobs_, running_ and stopping_, and wake_ wakes the worker.
 */
#include "app/service/DeviceQueue.h"

TDeviceQueue::TDeviceQueue(std::size_t capacity)
    : capacity_(capacity), worker_([this] { Work(); }) {}

TDeviceQueue::~TDeviceQueue() {
  Stop();
}

bool TDeviceQueue::TrySubmit(TJob job) {
  {
    std::lock_guard lock(mutex_);
    // While no job is running, the worker takes one at once, so one extra job may wait. With
    // capacity 2 and the worker idle, three jobs are accepted.
    if (stopping_ || jobs_.size() >= capacity_ + (running_ ? 0 : 1)) return false;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

void TDeviceQueue::Stop() {
  std::lock_guard stopLock(stopMutex_);
  std::deque<TJob> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(jobs_);
  }
  wake_.notify_all();
  // Dropped jobs are called outside mutex_, on the thread that stops the queue.
  for (TJob& job : dropped) job(false);
  // A Stop called from inside a job runs on the worker thread, which cannot join itself.
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

std::size_t TDeviceQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return jobs_.size() + (running_ ? 1 : 0);
}

void TDeviceQueue::Work() {
  for (;;) {
    TJob job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Stopping ends the loop even if jobs remain, though Stop has already swapped them out.
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      running_ = true;
    }
    job(true);
    std::lock_guard lock(mutex_);
    running_ = false;
  }
}
