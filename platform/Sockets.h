#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// TCP sockets, the little the HTTP service needs of them: listening, accepting, connecting, and
// reading and writing that wait on the socket with a time limit. Every socket made here is
// non-blocking: a wait is always one poll of the socket (and of a Waker) with a deadline, never
// a blocking call that another thread could not end. One implementation per system:
// posix/SocketsPosix.cpp and win32/SocketsWin32.cpp (Winsock 2).

namespace platform {

// A descriptor on POSIX, a SOCKET on Windows (whose INVALID_SOCKET is this -1 as well).
using SocketHandle = std::intptr_t;
inline constexpr SocketHandle kNoSocket = -1;

// Winsock is started before any socket call and cleaned up after the last (a count kept by the
// system); nothing to do on POSIX. An owner of sockets holds one for as long as it has them.
class SocketLibrary {
 public:
  SocketLibrary();
  ~SocketLibrary();
  SocketLibrary(const SocketLibrary&) = delete;
  SocketLibrary& operator=(const SocketLibrary&) = delete;
  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  std::string error_;
};

// Owns a socket and closes it when it goes.
class Socket {
 public:
  Socket() = default;
  explicit Socket(SocketHandle handle) : handle_(handle) {}
  ~Socket() { Close(); }
  Socket(Socket&& other) noexcept : handle_(other.Release()) {}
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  bool Valid() const { return handle_ != kNoSocket; }
  SocketHandle Get() const { return handle_; }
  SocketHandle Release();
  void Close();

 private:
  SocketHandle handle_ = kNoSocket;
};

// A signal that ends waits on sockets from another thread. Once raised it stays raised: every
// later wait that watches it ends at once too.
class Waker {
 public:
  Waker();
  ~Waker();
  Waker(const Waker&) = delete;
  Waker& operator=(const Waker&) = delete;
  // False when the system gave no means for it (then it can never be raised).
  bool Valid() const;
  // From any thread, any number of times.
  void Raise();
  bool Raised() const { return raised_.load(); }
  // What a wait watches (the read end of a pipe; a loopback datagram socket on Windows).
  SocketHandle WatchHandle() const { return watch_; }

 private:
  std::atomic<bool> raised_{false};
  SocketHandle watch_ = kNoSocket;
  SocketHandle signal_ = kNoSocket;
};

enum class IoStatus {
  Ok,       // something was read or written
  Closed,   // the peer ended its writing side: no more input
  Timeout,  // the time ran out first
  Woken,    // the Waker was raised first
  Failed,   // a socket error (a reset among them)
};

struct IoResult {
  IoStatus Status = IoStatus::Failed;
  std::size_t Bytes = 0;
};

// Waits until the socket is readable (data, end of input or an error), the time runs out or the
// waker (may be null) is raised. timeoutMs < 0 waits without limit. A raised waker wins.
IoStatus WaitReadable(const Socket& socket, int64_t timeoutMs, const Waker* waker);
// Waits until the socket takes more output.
IoStatus WaitWritable(const Socket& socket, int64_t timeoutMs);
// Waits for the waker alone: Woken, or Timeout when the time ran out first.
IoStatus WaitWoken(const Waker& waker, int64_t timeoutMs);

// Reads what is there, waiting for something as WaitReadable does.
IoResult ReadSome(const Socket& socket, char* buffer, std::size_t size, int64_t timeoutMs,
                  const Waker* waker);
// Writes some of `data` (at least one byte on Ok), waiting for room as WaitWritable does. A peer
// that went away is Failed, never a signal to the process.
IoResult WriteSome(const Socket& socket, const char* data, std::size_t size, int64_t timeoutMs);

// A listening socket on an address ("127.0.0.1", "::1", "localhost", "0.0.0.0"; "" for every
// address) and port (0: the system chooses). A port another socket listens on is refused: the
// address is reusable only past a closed connection's wait state, never shared.
Socket ListenTcp(const std::string& address, int port, std::string& error);
// The local port of a bound socket; 0 when unknown.
int LocalPort(const Socket& socket);
// A connection waiting on a listening socket, non-blocking; an invalid Socket when there is none
// (call after WaitReadable). `peer` gets the far end's address as text.
Socket Accept(const Socket& listener, std::string& peer);
// A connection to address:port, waiting up to timeoutMs for it (tests and tools).
Socket ConnectTcp(const std::string& address, int port, int64_t timeoutMs, std::string& error);

// Ends the writing side: the peer reads the end of input after what was written.
bool ShutdownWrite(const Socket& socket);
// TCP_NODELAY: small answers leave at once instead of waiting for the peer's acknowledgement.
bool SetNoDelay(const Socket& socket, bool on);
// TCP_NODELAY as the system reports it.
bool NoDelay(const Socket& socket);

// The text is a numeric IPv4 or IPv6 address, as a listening address may be given.
bool IsNumericAddress(const std::string& text);

}  // namespace platform
