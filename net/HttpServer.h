#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "net/ConnectionTable.h"
#include "net/HttpMessage.h"
#include "platform/Sockets.h"

namespace net {

class TTlsContext;

// The local HTTP/1.1 service's server: a thread per connection, at most MaxConnections of them,
// each bounded in time and memory by the limits.
class THttpServer {
 public:
  THttpServer(THttpLimits limits, THttpHandlers handlers);
  // Stops and joins everything (waiting for a Serve running on another thread to return).
  ~THttpServer();
  THttpServer(const THttpServer&) = delete;
  THttpServer& operator=(const THttpServer&) = delete;

  // TLS for every connection from a PEM certificate and key (OpenSSL, Linux only): false with the
  // reason when they cannot be used, and always false on Windows ("this build has no TLS").
  bool UseTls(const std::string& certPath, const std::string& keyPath, std::string& error);
  // Binds and listens; port 0: the system chooses. A port another socket listens on is refused.
  // False with a reason.
  bool Listen(const std::string& address, int port, std::string& error);
  int Port() const { return port_; }
  // Accepts and serves until Stop; returns once every connection has ended.
  void Serve();
  // From any thread, more than once, also before Serve starts (Serve then returns at once):
  // stops accepting and closes every idle or reading connection at once; a connection whose
  // Handle is running gets its answer written (with Connection: close) and then ends.
  void Stop();
  // Open connections (not counting those closed and on their way out).
  std::size_t ConnectionCount() const { return table_.Count(); }

 private:
  void Admit(platform::Socket socket, std::string peer);
  void ServeLoop();

  const THttpLimits limits_;
  const THttpHandlers handlers_;
  platform::SocketLibrary sockets_;
  platform::Socket listener_;
  platform::Waker stopWaker_;
  std::atomic<bool> stopping_{false};
  std::shared_ptr<TTlsContext> tls_;
  int port_ = 0;
  TConnectionTable table_;
  std::mutex serveMutex_;
  std::condition_variable serveEnded_;
  bool serving_ = false;
};

}  // namespace net
