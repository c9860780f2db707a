#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// Runs the operator's actions off the Qt main thread, one at a time, so that the main thread stays
// free to paint while an action waits on the serial line. `onDone` runs on the main thread after
// the action has ended, with the text of an exception that escaped it (empty when none did).
class TActionRunner {
 public:
  // Made on the main thread.
  TActionRunner() : context_(std::make_unique<QObject>()) {}
  // Waits for a running action, serving its calls to the main thread meanwhile; its `onDone` is
  // then dropped.
  ~TActionRunner();
  TActionRunner(const TActionRunner&) = delete;
  TActionRunner& operator=(const TActionRunner&) = delete;

  // False (and nothing runs) while another action is running.
  bool Start(std::function<void()> action, std::function<void(const std::string&)> onDone);
  bool Busy() const { return busy_.load(); }

 private:
  std::unique_ptr<QObject> context_;  // queued completions die with it
  std::thread worker_;
  std::atomic<bool> busy_{false};
  std::atomic<bool> finished_{false};
};
