#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Spawn.h"
#include "common/TempDir.h"

// The storno executable copied into a folder of its own (its settings, log and register then
// live there, the portable layout), run as a separate process the way a desk runs it.
class StornoProcess {
 public:
  StornoProcess(const std::string& folder, const std::string& iniText) : folder_(folder) {
    std::filesystem::create_directories(folder_);
    exe_ = folder_ + "/storno";
    std::filesystem::copy_file(STORNO_EXE, exe_);
    TempDir::Write(folder_ + "/storno.ini", iniText);
  }

  // Starts storno with the arguments, standard output and error into a file of its folder.
  void Start(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
    pid_ = SpawnWithOutput(exe_, std::move(args), env, folder_ + "/out.txt");
  }

  // Waits for the process: its exit status, or minus the signal that ended it.
  int Wait() {
    const pid_t pid = pid_.load();
    if (pid == 0) return -1000;
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid_ = 0;
    output_ = TempDir::Read(folder_ + "/out.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

  int Run(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
    Start(std::move(args), env);
    return Wait();
  }

  // Ends the running process at once (from any thread).
  void Kill() {
    const pid_t pid = pid_.load();
    if (pid != 0) ::kill(pid, SIGKILL);
  }

  const std::string& Output() const { return output_; }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }

 private:
  std::string folder_, exe_, output_;
  std::atomic<pid_t> pid_{0};
};
