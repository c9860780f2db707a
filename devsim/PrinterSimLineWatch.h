#pragma once

#include <string>

namespace devsim {

// Sees the host close and open its end of the line: the device node the host opens (the slave of
// the pseudo-terminal) is watched for its openings and closings. The simulated device keeps its
// own descriptor of that node open for the whole run, which neither closes nor opens it again.
class HostLineWatch {
 public:
  // A watch that never reports anything when the node cannot be watched.
  explicit HostLineWatch(const std::string& devicePath);
  ~HostLineWatch();
  HostLineWatch(const HostLineWatch&) = delete;
  HostLineWatch& operator=(const HostLineWatch&) = delete;

  bool Watching() const { return fd_ >= 0; }
  // Forgets what happened so far.
  void Restart();
  // The host has closed the line and opened it again since the last Restart.
  bool Reopened();

 private:
  void Drain();

  int fd_ = -1;
  bool closed_ = false;
  bool reopened_ = false;
};

}  // namespace devsim
