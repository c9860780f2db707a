/*
 * Runs each action on its own worker thread, with RunGuarded turning what it throws into text. It
 * then queues the completion on `context_`, so the join, the clearing of `busy_` and `onDone` all
 * happen on the main thread.
 */
#include "app/window/ActionRunner.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <exception>

#include "app/windowlogic/GuardedAction.h"

TActionRunner::~TActionRunner() {
  while (worker_.joinable() && !finished_.load()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  if (worker_.joinable()) worker_.join();
  context_.reset();
}

bool TActionRunner::Start(std::function<void()> action,
                          std::function<void(const std::string&)> onDone) {
  // exchange checks and claims in one step, so two Starts cannot both pass.
  if (busy_.exchange(true)) return false;
  if (worker_.joinable()) worker_.join();
  finished_ = false;
  worker_ = std::thread([this, action = std::move(action), onDone = std::move(onDone)] {
    std::string failure = RunGuarded(action);
    finished_ = true;
    QMetaObject::invokeMethod(
        context_.get(),
        [this, onDone, failure] {
          if (worker_.joinable()) worker_.join();
          busy_ = false;
          if (onDone) onDone(failure);
        },
        Qt::QueuedConnection);
  });
  return true;
}
