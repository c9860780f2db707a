#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "common/TempDir.h"

extern char** environ;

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
    args.insert(args.begin(), STORNO_EXE);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment(env);
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    if (posix_spawn(&pid, STORNO_EXE, &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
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
