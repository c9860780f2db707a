#pragma once

#include <string>

namespace devsim {

// A pseudo-terminal pair. The master side is the simulated device's end of the line; the slave
// side is the "serial device" the host opens. The slave is set to raw mode and kept open here, so
// the line does not hang up between the host's openings.
class PtyPair {
 public:
  // Throws std::runtime_error when the pair cannot be created.
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int MasterFd() const { return master_; }
  const std::string& SlavePath() const { return slavePath_; }
  // Closes both of this object's ends: the host's slave descriptor then reads as hung up.
  void Close();
  bool IsOpen() const { return master_ >= 0; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

}  // namespace devsim
