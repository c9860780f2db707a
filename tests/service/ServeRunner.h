#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "common/Spawn.h"
#include "common/TempDir.h"

// The storno executable run as a process with its output in a file, signalled as a service
// manager signals it.
class ServeRunner {
 public:
  explicit ServeRunner(std::string outFile) : out_(std::move(outFile)) {}
  ~ServeRunner() {
    if (pid_ != 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  ServeRunner(const ServeRunner&) = delete;
  ServeRunner& operator=(const ServeRunner&) = delete;

  void Start(std::vector<std::string> args, const std::vector<std::string>& env) {
    pid_ = SpawnWithOutput(STORNO_EXE, std::move(args), env, out_);
  }

  int Run(std::vector<std::string> args, const std::vector<std::string>& env) {
    Start(std::move(args), env);
    return Wait();
  }

  void Signal(int signal) const {
    if (pid_ != 0) ::kill(pid_, signal);
  }

  // The exit status, or minus the signal that ended the process.
  int Wait() {
    if (pid_ == 0) return -1000;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

  std::string Output() const { return TempDir::Read(out_); }

 private:
  std::string out_;
  pid_t pid_ = 0;
};
