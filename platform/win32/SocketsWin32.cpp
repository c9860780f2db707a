// The sockets seam on Windows: Winsock 2, non-blocking sockets, select() with the deadline (two
// sockets at most per wait, far below FD_SETSIZE), a loopback datagram socket as the waker.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <climits>

#include "platform/Sockets.h"

namespace platform {

namespace {

SOCKET Raw(const Socket& socket) {
  return static_cast<SOCKET>(socket.Get());
}

std::string SystemText(int code) {
  char text[256] = "";
  const DWORD n =
      ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
  std::string message(text, n);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message.empty() ? "error " + std::to_string(code) : message;
}

bool WouldBlock(int code) {
  return code == WSAEWOULDBLOCK || code == WSAEINPROGRESS;
}

bool MakeNonBlocking(SOCKET socket) {
  u_long on = 1;
  return ::ioctlsocket(socket, FIONBIO, &on) == 0;
}

enum class WaitFor { Read, Write, Connect };

// One select() of the socket and of the waker. The socket stands in one set only: Wine 8's
// select() asserts in its server when one socket is in two sets and both fire (as reading and
// "failed" do once the peer closes), which ends every program of the prefix. A reset or closed
// peer shows as readable or writable anyway; only a connection attempt reports its failure
// through the failed set alone, and there nothing else fires.
IoStatus Wait(SOCKET socket, WaitFor what, int64_t timeoutMs, const Waker* waker) {
  if (waker && waker->Raised()) return IoStatus::Woken;
  fd_set readable, writable, failed;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  if (what == WaitFor::Read) {
    FD_SET(socket, &readable);
  } else if (what == WaitFor::Write) {
    FD_SET(socket, &writable);
  } else {
    FD_SET(socket, &writable);
    FD_SET(socket, &failed);
  }
  const bool watchWaker = waker && waker->Valid();
  if (watchWaker) FD_SET(static_cast<SOCKET>(waker->WatchHandle()), &readable);
  timeval limit{};
  if (timeoutMs >= 0) {
    const int64_t capped = timeoutMs > INT_MAX ? INT_MAX : timeoutMs;
    limit.tv_sec = static_cast<long>(capped / 1000);
    limit.tv_usec = static_cast<long>((capped % 1000) * 1000);
  }
  const int n = ::select(0, &readable, &writable, &failed, timeoutMs < 0 ? nullptr : &limit);
  if (n == 0) return IoStatus::Timeout;
  if (n < 0) return IoStatus::Failed;
  if (watchWaker && FD_ISSET(static_cast<SOCKET>(waker->WatchHandle()), &readable)) {
    return IoStatus::Woken;
  }
  return IoStatus::Ok;
}

struct AddressList {
  addrinfo* Head = nullptr;
  ~AddressList() {
    if (Head) ::freeaddrinfo(Head);
  }
};

bool Resolve(const std::string& address, int port, bool passive, AddressList& list,
             std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  const std::string service = std::to_string(port);
  const int rc = ::getaddrinfo(address.empty() ? nullptr : address.c_str(), service.c_str(), &hints,
                               &list.Head);
  if (rc != 0 || !list.Head) {
    error = "cannot resolve \"" + address + "\": " + SystemText(rc);
    return false;
  }
  return true;
}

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

SocketLibrary::SocketLibrary() {
  WSADATA data;
  const int rc = ::WSAStartup(MAKEWORD(2, 2), &data);
  if (rc != 0) error_ = "cannot start Winsock: " + SystemText(rc);
}

SocketLibrary::~SocketLibrary() {
  if (Ok()) ::WSACleanup();
}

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
  if (Valid()) ::closesocket(static_cast<SOCKET>(Release()));
}

Waker::Waker() {
  // Windows has no pipe select() can watch: a datagram socket on the loopback, connected to
  // itself; raising sends it one datagram that is never read, so it stays readable.
  SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::connect(s, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    ::closesocket(s);
    return;
  }
  watch_ = static_cast<SocketHandle>(s);
}

Waker::~Waker() {
  if (watch_ != kNoSocket) ::closesocket(static_cast<SOCKET>(watch_));
}

bool Waker::Valid() const {
  return watch_ != kNoSocket;
}

void Waker::Raise() {
  if (raised_.exchange(true) || watch_ == kNoSocket) return;
  const char byte = 1;
  ::send(static_cast<SOCKET>(watch_), &byte, 1, 0);
}

IoStatus WaitReadable(const Socket& socket, int64_t timeoutMs, const Waker* waker) {
  return Wait(Raw(socket), WaitFor::Read, timeoutMs, waker);
}

IoStatus WaitWritable(const Socket& socket, int64_t timeoutMs) {
  return Wait(Raw(socket), WaitFor::Write, timeoutMs, nullptr);
}

IoStatus WaitWoken(const Waker& waker, int64_t timeoutMs) {
  if (!waker.Valid()) return IoStatus::Failed;
  return Wait(static_cast<SOCKET>(waker.WatchHandle()), WaitFor::Read, timeoutMs, nullptr) ==
                 IoStatus::Ok
             ? IoStatus::Woken
             : IoStatus::Timeout;
}

IoResult ReadSome(const Socket& socket, char* buffer, std::size_t size, int64_t timeoutMs,
                  const Waker* waker) {
  const int chunk = size > INT_MAX ? INT_MAX : static_cast<int>(size);
  for (;;) {
    const int n = ::recv(Raw(socket), buffer, chunk, 0);
    if (n > 0) return {IoStatus::Ok, static_cast<std::size_t>(n)};
    if (n == 0) return {IoStatus::Closed, 0};
    if (!WouldBlock(::WSAGetLastError())) return {IoStatus::Failed, 0};
    const IoStatus waited = WaitReadable(socket, timeoutMs, waker);
    if (waited != IoStatus::Ok) return {waited, 0};
  }
}

IoResult WriteSome(const Socket& socket, const char* data, std::size_t size, int64_t timeoutMs) {
  const int chunk = size > INT_MAX ? INT_MAX : static_cast<int>(size);
  for (;;) {
    const int n = ::send(Raw(socket), data, chunk, 0);
    if (n >= 0) return {IoStatus::Ok, static_cast<std::size_t>(n)};
    if (!WouldBlock(::WSAGetLastError())) return {IoStatus::Failed, 0};
    const IoStatus waited = WaitWritable(socket, timeoutMs);
    if (waited != IoStatus::Ok) return {waited, 0};
  }
}

Socket ListenTcp(const std::string& address, int port, std::string& error) {
  AddressList list;
  if (!Resolve(address, port, true, list, error)) return {};
  const addrinfo& ai = *list.Head;
  Socket socket(static_cast<SocketHandle>(::socket(ai.ai_family, ai.ai_socktype, ai.ai_protocol)));
  if (!socket.Valid() || !MakeNonBlocking(Raw(socket))) {
    error = "cannot make a socket: " + SystemText(::WSAGetLastError());
    return {};
  }
  // On Windows SO_REUSEADDR would let a second listener take the port from the first; the
  // exclusive use is what keeps a second service on the same port from starting.
  const BOOL on = TRUE;
  ::setsockopt(Raw(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on),
               sizeof on);
  if (::bind(Raw(socket), ai.ai_addr, static_cast<int>(ai.ai_addrlen)) != 0 ||
      ::listen(Raw(socket), SOMAXCONN) != 0) {
    error = "cannot listen on " + address + ":" + std::to_string(port) + ": " +
            SystemText(::WSAGetLastError());
    return {};
  }
  return socket;
}

int LocalPort(const Socket& socket) {
  sockaddr_storage address{};
  int length = sizeof address;
  if (::getsockname(Raw(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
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
  int length = sizeof address;
  Socket socket(static_cast<SocketHandle>(
      ::accept(Raw(listener), reinterpret_cast<sockaddr*>(&address), &length)));
  if (!socket.Valid()) return {};
  // An accepted socket takes the listener's mode on Windows; set it all the same.
  if (!MakeNonBlocking(Raw(socket))) return {};
  peer = AddressText(address);
  return socket;
}

Socket ConnectTcp(const std::string& address, int port, int64_t timeoutMs, std::string& error) {
  AddressList list;
  if (!Resolve(address, port, false, list, error)) return {};
  const addrinfo& ai = *list.Head;
  Socket socket(static_cast<SocketHandle>(::socket(ai.ai_family, ai.ai_socktype, ai.ai_protocol)));
  if (!socket.Valid() || !MakeNonBlocking(Raw(socket))) {
    error = "cannot make a socket: " + SystemText(::WSAGetLastError());
    return {};
  }
  if (::connect(Raw(socket), ai.ai_addr, static_cast<int>(ai.ai_addrlen)) != 0 &&
      !WouldBlock(::WSAGetLastError())) {
    error = "cannot connect: " + SystemText(::WSAGetLastError());
    return {};
  }
  if (Wait(Raw(socket), WaitFor::Connect, timeoutMs, nullptr) != IoStatus::Ok) {
    error = "cannot connect: no answer in time";
    return {};
  }
  int code = 0;
  int length = sizeof code;
  ::getsockopt(Raw(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&code), &length);
  if (code != 0) {
    error = "cannot connect: " + SystemText(code);
    return {};
  }
  return socket;
}

bool ShutdownWrite(const Socket& socket) {
  return ::shutdown(Raw(socket), SD_SEND) == 0;
}

bool SetNoDelay(const Socket& socket, bool on) {
  const BOOL value = on ? TRUE : FALSE;
  return ::setsockopt(Raw(socket), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&value),
                      sizeof value) == 0;
}

bool NoDelay(const Socket& socket) {
  BOOL value = FALSE;
  int length = sizeof value;
  return ::getsockopt(Raw(socket), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&value),
                      &length) == 0 &&
         value != FALSE;
}

bool IsNumericAddress(const std::string& text) {
  // Winsock's functions are to be called between WSAStartup and WSACleanup, and the command line
  // asks this before any server has started them.
  const SocketLibrary library;
  if (!library.Ok()) return false;
  in_addr v4{};
  in6_addr v6{};
  return ::inet_pton(AF_INET, text.c_str(), &v4) == 1 ||
         ::inet_pton(AF_INET6, text.c_str(), &v6) == 1;
}

}  // namespace platform
