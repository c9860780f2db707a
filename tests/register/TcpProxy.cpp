#include "TcpProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

}  // namespace

TcpProxy::TcpProxy(uint16_t serverPort) : serverPort_(serverPort) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = Loopback(0);
  socklen_t size = sizeof a;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0 ||
      ::pipe2(wake_, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot start the TCP relay");
  }
  port_ = ntohs(a.sin_port);
  thread_ = std::thread([this] { Run(); });
}

TcpProxy::~TcpProxy() {
  stop_ = true;
  (void)!::write(wake_[1], "x", 1);
  thread_.join();
  CloseAll();
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

void TcpProxy::Set(Mode mode) {
  std::lock_guard lock(mutex_);
  mode_ = mode;
  ++generation_;
  if (mode == Mode::Cut) CloseAll();
  (void)!::write(wake_[1], "x", 1);
}

void TcpProxy::CloseAll() {
  for (const Pair& p : pairs_) {
    ::close(p.client);
    ::close(p.server);
  }
  pairs_.clear();
}

void TcpProxy::Accept() {
  const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return;
  if (mode_ == Mode::Cut) {
    ::close(client);
    return;
  }
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in a = Loopback(serverPort_);
  if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    ::close(client);
    if (server >= 0) ::close(server);
    return;
  }
  pairs_.push_back({client, server});
}

bool TcpProxy::Pass(int from, int to) {
  char buffer[16384];
  const ssize_t n = ::read(from, buffer, sizeof buffer);
  if (n <= 0) return false;
  for (ssize_t done = 0; done < n;) {
    const ssize_t w = ::write(to, buffer + done, static_cast<size_t>(n - done));
    if (w <= 0) return false;
    done += w;
  }
  return true;
}

void TcpProxy::Run() {
  while (!stop_) {
    std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    uint64_t generation = 0;
    {
      std::lock_guard lock(mutex_);
      generation = generation_;
      if (mode_ == Mode::Relay) {
        for (const Pair& p : pairs_) {
          fds.push_back({p.client, POLLIN, 0});
          fds.push_back({p.server, POLLIN, 0});
        }
      }
    }
    if (::poll(fds.data(), fds.size(), 1000) <= 0) continue;
    std::lock_guard lock(mutex_);
    if (fds[0].revents || generation != generation_) {
      char drain[64];
      if (fds[0].revents) (void)!::read(wake_[0], drain, sizeof drain);
      continue;  // the mode changed: the descriptors may be gone
    }
    if (fds[1].revents) Accept();
    for (size_t i = 2; i < fds.size(); i += 2) {
      Pair& p = pairs_[(i - 2) / 2];
      const bool ok = (!fds[i].revents || Pass(p.client, p.server)) &&
                      (!fds[i + 1].revents || Pass(p.server, p.client));
      if (!ok) {
        ::close(p.client);
        ::close(p.server);
        p.client = p.server = -1;
      }
    }
    std::erase_if(pairs_, [](const Pair& p) { return p.client < 0; });
  }
}
