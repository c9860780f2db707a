#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// A TCP relay on 127.0.0.1 in front of the test server, to break the line on cue: the register
// meets a server that went away, or one that stopped answering, while the real server (shared by
// the other tests) runs on.
class TcpProxy {
 public:
  enum class Mode {
    Relay,   // pass everything both ways
    Cut,     // close every connection and refuse new ones, as a stopped server
    Freeze,  // keep the connections but pass nothing, as a server behind a broken network
  };

  explicit TcpProxy(uint16_t serverPort);
  ~TcpProxy();
  TcpProxy(const TcpProxy&) = delete;
  TcpProxy& operator=(const TcpProxy&) = delete;

  uint16_t Port() const { return port_; }
  void Set(Mode mode);

 private:
  struct Pair {
    int client, server;
  };
  void Run();
  void Accept();
  bool Pass(int from, int to);
  void CloseAll();

  uint16_t serverPort_, port_ = 0;
  int listener_ = -1, wake_[2] = {-1, -1};
  std::mutex mutex_;
  Mode mode_ = Mode::Relay;
  uint64_t generation_ = 0;  // counts mode changes
  std::vector<Pair> pairs_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
