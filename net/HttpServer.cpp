#include "net/HttpServer.h"

#include <system_error>
#include <thread>
#include <utility>

#include "net/ByteStream.h"
#include "net/HttpConnection.h"
#include "net/Tls.h"

namespace net {

namespace {

// After a failed accept (out of descriptors, say) the listener stays readable: a pause keeps
// the loop from spinning on it until connections end and free some.
constexpr int64_t kAcceptFailurePauseMs = 100;

}  // namespace

THttpServer::THttpServer(THttpLimits limits, THttpHandlers handlers)
    : limits_(limits), handlers_(std::move(handlers)), table_(limits.MaxConnections) {}

THttpServer::~THttpServer() {
  Stop();
  std::unique_lock lock(serveMutex_);
  serveEnded_.wait(lock, [this] { return !serving_; });
}

bool THttpServer::UseTls(const std::string& certPath, const std::string& keyPath,
                         std::string& error) {
  auto context = LoadTlsContext(certPath, keyPath, error);
  if (!context) return false;
  tls_ = std::move(context);
  return true;
}

bool THttpServer::Listen(const std::string& address, int port, std::string& error) {
  if (!sockets_.Ok()) {
    error = sockets_.Error();
    return false;
  }
  if (!stopWaker_.Valid()) {
    error = "cannot make the signal that stops the server";
    return false;
  }
  platform::Socket listener = platform::ListenTcp(address, port, error);
  if (!listener.Valid()) return false;
  port_ = platform::LocalPort(listener);
  listener_ = std::move(listener);
  return true;
}

void THttpServer::Serve() {
  {
    std::lock_guard lock(serveMutex_);
    serving_ = true;
  }
  ServeLoop();
  listener_.Close();  // new clients are refused by the system from here on
  table_.Stop();
  table_.JoinAll();
  std::lock_guard lock(serveMutex_);
  serving_ = false;
  serveEnded_.notify_all();
}

void THttpServer::ServeLoop() {
  if (!listener_.Valid()) return;
  while (!stopping_.load()) {
    const platform::IoStatus waited = platform::WaitReadable(listener_, -1, &stopWaker_);
    if (waited != platform::IoStatus::Ok) break;  // Stop, or the listener failed
    std::string peer;
    platform::Socket socket = platform::Accept(listener_, peer);
    table_.Reap();
    if (socket.Valid()) {
      Admit(std::move(socket), std::move(peer));
    } else if (platform::WaitWoken(stopWaker_, kAcceptFailurePauseMs) ==
               platform::IoStatus::Woken) {
      break;
    }
  }
}

void THttpServer::Admit(platform::Socket socket, std::string peer) {
  // With every connection busy handling a request, the new one is closed at once.
  if (!table_.MakeRoom()) return;
  platform::SetNoDelay(socket, true);
  THttpPeer info{std::move(peer), platform::NoDelay(socket), tls_ != nullptr};
  std::unique_ptr<TByteStream> stream = tls_ ? MakeTlsStream(*tls_, std::move(socket))
                                             : std::make_unique<TSocketStream>(std::move(socket));
  TConnectionSlot& slot = table_.Add();
  try {
    slot.Thread = std::thread([this, &slot, stream = std::move(stream), info]() mutable {
      THttpConnection(std::move(stream), std::move(info), limits_, handlers_, table_, slot).Run();
      table_.End(slot);
    });
  } catch (const std::system_error&) {
    table_.End(slot);  // no thread to be had: the connection closes with its stream
  }
}

void THttpServer::Stop() {
  stopping_.store(true);
  stopWaker_.Raise();
  table_.Stop();
}

}  // namespace net
