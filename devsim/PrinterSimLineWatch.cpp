/*
 * Watches the host's device node with inotify to tell that the host closed its end of the line and
 * opened it again. Events are read only when Restart or Reopened asks for them; a close seen at
 * any time arms closed_, and an open after that sets reopened_, while an open before any close
 * counts for nothing.
 */
#include "devsim/PrinterSimLineWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

namespace devsim {

HostLineWatch::HostLineWatch(const std::string& devicePath) {
  // Non-blocking, so Drain stops as soon as the event queue is empty.
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  // When the watch cannot be added the descriptor is dropped, Watching() is false and Drain
  // returns at once.
  if (::inotify_add_watch(fd_, devicePath.c_str(), IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) <
      0) {
    ::close(fd_);
    fd_ = -1;
  }
}

HostLineWatch::~HostLineWatch() {
  if (fd_ >= 0) ::close(fd_);
}

void HostLineWatch::Restart() {
  Drain();
  closed_ = reopened_ = false;
}

bool HostLineWatch::Reopened() {
  Drain();
  return reopened_;
}

void HostLineWatch::Drain() {
  if (fd_ < 0) return;
  alignas(inotify_event) char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) return;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buf + at);
      if (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) closed_ = true;
      if ((event->mask & IN_OPEN) && closed_) reopened_ = true;
      // Events vary in length: each is its header plus the name bytes that follow it.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

}  // namespace devsim
