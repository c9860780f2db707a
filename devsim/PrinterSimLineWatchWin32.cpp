#include "devsim/PrinterSimLineWatch.h"

// Windows has no device node of the host's line to watch: the watch reports nothing.

namespace devsim {

HostLineWatch::HostLineWatch(const std::string&) {}

HostLineWatch::~HostLineWatch() = default;

void HostLineWatch::Restart() {
  closed_ = reopened_ = false;
}

bool HostLineWatch::Reopened() {
  return false;
}

void HostLineWatch::Drain() {}

}  // namespace devsim
