#pragma once

#include <string>

// A pseudo-terminal pair whose slave is reachable as a COM name through a private port
// directory ($STORNO_PORTS points at it while the object lives). The test plays the far end on
// the master.
class PtyPair {
 public:
  explicit PtyPair(int comNumber = 7);
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  const std::string& ComName() const { return comName_; }
  const std::string& SlavePath() const { return slavePath_; }
  const std::string& PortDirectory() const { return dir_; }
  int Master() const { return master_; }

  void Write(const std::string& bytes);
  // Reads what the host wrote, waiting up to timeoutMs for `count` bytes.
  std::string Read(size_t count, int timeoutMs = 5000);
  // Closes the master: the far end is gone.
  void CloseMaster();
  // A fresh pair under the same COM name (after CloseMaster, the old slave is dead).
  void Renew();
  // Points another COM name of the directory at a path (which need not exist).
  void Link(int comNumber, const std::string& target);

 private:
  void OpenMaster();

  int master_ = -1;
  std::string slavePath_;
  std::string dir_;
  std::string comName_;
};
