#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

// Runs `work` on the thread of `context` (the Qt main thread for every widget) and waits for it;
// runs it directly when already there. An exception thrown by `work` reaches the caller.
template <typename F>
auto RunOnGuiThread(QObject* context, F&& work) -> std::invoke_result_t<F> {
  using R = std::invoke_result_t<F>;
  if (QThread::currentThread() == context->thread()) return work();
  std::exception_ptr failure;
  if constexpr (std::is_void_v<R>) {
    QMetaObject::invokeMethod(
        context,
        [&] {
          try {
            work();
          } catch (...) {
            failure = std::current_exception();
          }
        },
        Qt::BlockingQueuedConnection);
    if (failure) std::rethrow_exception(failure);
  } else {
    std::optional<R> result;
    QMetaObject::invokeMethod(
        context,
        [&] {
          try {
            result.emplace(work());
          } catch (...) {
            failure = std::current_exception();
          }
        },
        Qt::BlockingQueuedConnection);
    if (failure) std::rethrow_exception(failure);
    if (!result) throw std::runtime_error("The window did not run the call");
    return std::move(*result);
  }
}
