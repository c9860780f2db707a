// The sockets seam on POSIX: non-blocking descriptors, poll(2) with the deadline, a pipe as the
// waker.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/Sockets.h"

namespace platform {

namespace {

int Fd(const Socket& socket) {
  return static_cast<int>(socket.Get());
}

std::string SystemText(int code) {
  return std::strerror(code);
}

// A negative timeout waits without limit. Larger values are clamped: 3000000000 ms becomes
// INT_MAX.
int PollTimeout(int64_t timeoutMs) {
  if (timeoutMs < 0) return -1;
  return timeoutMs > INT_MAX ? INT_MAX : static_cast<int>(timeoutMs);
}

// One poll of the socket for `events` and of the waker, again after a signal with the time left.
IoStatus Wait(int fd, short events, int64_t timeoutMs, const Waker* waker) {
  pollfd fds[2] = {{fd, events, 0}, {-1, POLLIN, 0}};
  // Without a usable waker only the socket is polled. The unused slot keeps fd -1, which poll
  // ignores.
  const nfds_t count = waker && waker->Valid() ? 2 : 1;
  if (count == 2) fds[1].fd = static_cast<int>(waker->WatchHandle());
  for (;;) {
    // Checking the flag before each poll ends the wait at once when Raise came first.
    if (waker && waker->Raised()) return IoStatus::Woken;
    const int n = ::poll(fds, count, PollTimeout(timeoutMs));
    if (n > 0) break;
    if (n == 0) return IoStatus::Timeout;
    if (errno != EINTR) return IoStatus::Failed;
  }
  // When the socket and the waker are both ready, the wake wins.
  if (count == 2 && fds[1].revents != 0) return IoStatus::Woken;
  return IoStatus::Ok;
}

bool MakeNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL, 0);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

struct AddressList {
  addrinfo* Head = nullptr;
  ~AddressList() {
    if (Head) ::freeaddrinfo(Head);
  }
};

// The first address for the name, numeric port; false with the reason when there is none.
bool Resolve(const std::string& address, int port, bool passive, AddressList& list,
             std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The port is passed as a numeric service. With passive set and an empty address, getaddrinfo
  // gives the wildcard address for listening.
  hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  const std::string service = std::to_string(port);
  const int rc = ::getaddrinfo(address.empty() ? nullptr : address.c_str(), service.c_str(), &hints,
                               &list.Head);
  // Only the first entry of the list is used by the callers.
  if (rc != 0 || !list.Head) {
    error = "cannot resolve \"" + address + "\": " + ::gai_strerror(rc);
    return false;
  }
  return true;
}

// Families other than IPv4 and IPv6 give an empty string.
std::string AddressText(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address.ss_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text,
                sizeof text);
  } else if (address.ss_family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text,
                sizeof text);
  }
  return text;
}

}  // namespace

SocketLibrary::SocketLibrary() = default;
SocketLibrary::~SocketLibrary() = default;

// The socket's own descriptor is closed before it takes over the other's.
Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.Release();
  }
  return *this;
}

SocketHandle Socket::Release() {
  const SocketHandle handle = handle_;
  handle_ = kNoSocket;
  return handle;
}

void Socket::Close() {
  // Release clears the handle before close, so a second Close does nothing.
  if (Valid()) ::close(static_cast<int>(Release()));
}

Waker::Waker() {
  int fds[2];
  // A non-blocking pipe keeps Raise from blocking. If pipe2 fails, Valid is false and waits poll
  // the socket alone.
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
    watch_ = fds[0];
    signal_ = fds[1];
  }
}

Waker::~Waker() {
  if (watch_ != kNoSocket) ::close(static_cast<int>(watch_));
  if (signal_ != kNoSocket) ::close(static_cast<int>(signal_));
}

bool Waker::Valid() const {
  return watch_ != kNoSocket;
}

void Waker::Raise() {
  // One byte, never read: the pipe stays readable, so every later poll ends at once.
  if (raised_.exchange(true) || signal_ == kNoSocket) return;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(static_cast<int>(signal_), &byte, 1);
}

IoStatus WaitReadable(const Socket& socket, int64_t timeoutMs, const Waker* waker) {
  return Wait(Fd(socket), POLLIN, timeoutMs, waker);
}

IoStatus WaitWritable(const Socket& socket, int64_t timeoutMs) {
  return Wait(Fd(socket), POLLOUT, timeoutMs, nullptr);
}

IoStatus WaitWoken(const Waker& waker, int64_t timeoutMs) {
  if (!waker.Valid()) return IoStatus::Failed;
  // Only readiness counts as Woken. A time-out and a poll failure both come back as Timeout.
  return Wait(static_cast<int>(waker.WatchHandle()), POLLIN, timeoutMs, nullptr) == IoStatus::Ok
             ? IoStatus::Woken
             : IoStatus::Timeout;
}

IoResult ReadSome(const Socket& socket, char* buffer, std::size_t size, int64_t timeoutMs,
                  const Waker* waker) {
  for (;;) {
    // The read is tried first and the wait runs only on EAGAIN. After a successful wait the loop
    // reads again.
    const ssize_t n = ::recv(Fd(socket), buffer, size, 0);
    if (n > 0) return {IoStatus::Ok, static_cast<std::size_t>(n)};
    // A zero-length read means the peer closed its side in order.
    if (n == 0) return {IoStatus::Closed, 0};
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return {IoStatus::Failed, 0};
    const IoStatus waited = WaitReadable(socket, timeoutMs, waker);
    if (waited != IoStatus::Ok) return {waited, 0};
  }
}

IoResult WriteSome(const Socket& socket, const char* data, std::size_t size, int64_t timeoutMs) {
  for (;;) {
    // MSG_NOSIGNAL turns a broken connection into an EPIPE failure instead of SIGPIPE. A partial
    // send returns its count, and the caller sends the rest.
    const ssize_t n = ::send(Fd(socket), data, size, MSG_NOSIGNAL);
    if (n >= 0) return {IoStatus::Ok, static_cast<std::size_t>(n)};
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return {IoStatus::Failed, 0};
    const IoStatus waited = WaitWritable(socket, timeoutMs);
    if (waited != IoStatus::Ok) return {waited, 0};
  }
}

Socket ListenTcp(const std::string& address, int port, std::string& error) {
  AddressList list;
  if (!Resolve(address, port, true, list, error)) return {};
  const addrinfo& ai = *list.Head;
  Socket socket(
      ::socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol));
  if (!socket.Valid()) {
    error = "cannot make a socket: " + SystemText(errno);
    return {};
  }
  // SO_REUSEADDR only lets a restarted service bind past connections in TIME_WAIT; it never
  // lets two listeners share the port (that would be SO_REUSEPORT).
  const int on = 1;
  ::setsockopt(Fd(socket), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // The error text uses errno from whichever of bind or listen failed.
  if (::bind(Fd(socket), ai.ai_addr, ai.ai_addrlen) != 0 || ::listen(Fd(socket), SOMAXCONN) != 0) {
    error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + SystemText(errno);
    return {};
  }
  return socket;
}

// Returns 0 when the address cannot be read. After binding port 0, this reports the port the
// system chose.
int LocalPort(const Socket& socket) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(Fd(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  if (address.ss_family == AF_INET) {
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  }
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  }
  return 0;
}

Socket Accept(const Socket& listener, std::string& peer) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  // The accepted socket is non-blocking and close-on-exec from the start. peer is set only when
  // accept succeeds.
  Socket socket(::accept4(Fd(listener), reinterpret_cast<sockaddr*>(&address), &length,
                          SOCK_NONBLOCK | SOCK_CLOEXEC));
  if (socket.Valid()) peer = AddressText(address);
  return socket;
}

Socket ConnectTcp(const std::string& address, int port, int64_t timeoutMs, std::string& error) {
  AddressList list;
  if (!Resolve(address, port, false, list, error)) return {};
  const addrinfo& ai = *list.Head;
  Socket socket(::socket(ai.ai_family, ai.ai_socktype | SOCK_CLOEXEC, ai.ai_protocol));
  // The socket must be non-blocking before connect, so that connect returns EINPROGRESS and the
  // deadline comes from poll.
  if (!socket.Valid() || !MakeNonBlocking(Fd(socket))) {
    error = "cannot make a socket: " + SystemText(errno);
    return {};
  }
  if (::connect(Fd(socket), ai.ai_addr, ai.ai_addrlen) != 0 && errno != EINPROGRESS) {
    error = "cannot connect: " + SystemText(errno);
    return {};
  }
  // The socket becomes writable when the connection ends either way. SO_ERROR then tells success
  // from refusal.
  if (WaitWritable(socket, timeoutMs) != IoStatus::Ok) {
    error = "cannot connect: no answer in time";
    return {};
  }
  int code = 0;
  socklen_t length = sizeof code;
  ::getsockopt(Fd(socket), SOL_SOCKET, SO_ERROR, &code, &length);
  if (code != 0) {
    error = "cannot connect: " + SystemText(code);
    return {};
  }
  return socket;
}

// Ends only the sending direction. The peer reads end-of-stream, and this side can still receive.
bool ShutdownWrite(const Socket& socket) {
  return ::shutdown(Fd(socket), SHUT_WR) == 0;
}

bool SetNoDelay(const Socket& socket, bool on) {
  const int value = on ? 1 : 0;
  return ::setsockopt(Fd(socket), IPPROTO_TCP, TCP_NODELAY, &value, sizeof value) == 0;
}

// A failed getsockopt also reads as false.
bool NoDelay(const Socket& socket) {
  int value = 0;
  socklen_t length = sizeof value;
  return ::getsockopt(Fd(socket), IPPROTO_TCP, TCP_NODELAY, &value, &length) == 0 && value != 0;
}

// True for an IPv4 dotted address or an IPv6 literal. Host names give false.
bool IsNumericAddress(const std::string& text) {
  in_addr v4{};
  in6_addr v6{};
  return ::inet_pton(AF_INET, text.c_str(), &v4) == 1 ||
         ::inet_pton(AF_INET6, text.c_str(), &v6) == 1;
}

}  // namespace platform
