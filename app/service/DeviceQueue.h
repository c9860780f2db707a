#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The one device, one job at a time: jobs run in order on a thread of their own. The queue is
// bounded, so a caller learns at once that the device is too busy instead of waiting without
// end. A job is told whether it runs (true) or was dropped because the queue stops (false).
class TDeviceQueue {
 public:
  using TJob = std::function<void(bool run)>;

  // capacity: how many jobs may wait besides the one running.
  explicit TDeviceQueue(std::size_t capacity);
  ~TDeviceQueue();
  TDeviceQueue(const TDeviceQueue&) = delete;
  TDeviceQueue& operator=(const TDeviceQueue&) = delete;

  // False (the job is not taken) when the queue is full or stopping.
  bool TrySubmit(TJob job);
  // Takes no more jobs, drops the waiting ones (each called with false), lets the running one
  // finish and ends the thread. Idempotent.
  void Stop();
  // Jobs waiting or running.
  std::size_t Pending() const;

 private:
  void Work();

  const std::size_t capacity_;
  std::mutex stopMutex_;  // one Stop at a time
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<TJob> jobs_;
  bool running_ = false;  // a job is running now
  bool stopping_ = false;
  std::thread worker_;
};
