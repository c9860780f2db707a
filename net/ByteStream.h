#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/Sockets.h"

namespace net {

using TClock = std::chrono::steady_clock;
using TTime = TClock::time_point;

// Milliseconds left until `deadline`, rounded up (a wait never ends just before it), 0 past it.
int64_t MsUntil(TTime deadline);

// The bytes of one connection, plain or encrypted: what the connection reads and writes
// through, each wait bounded by a deadline.
class TByteStream {
 public:
  virtual ~TByteStream() = default;
  // What comes before any byte of a request (the TLS handshake); true when there is nothing.
  virtual bool Start(TTime /*deadline*/, const platform::Waker* /*waker*/) { return true; }
  // Reads what is there, waiting until the deadline or the waker for something.
  virtual platform::IoResult Read(char* buffer, std::size_t size, TTime deadline,
                                  const platform::Waker* waker) = 0;
  // Writes all of `data` before the deadline; false when it could not.
  virtual bool Write(std::string_view data, TTime deadline) = 0;
  // Ends the writing side; reading goes on.
  virtual void ShutdownWrite() = 0;
};

// A plain TCP connection.
class TSocketStream : public TByteStream {
 public:
  explicit TSocketStream(platform::Socket socket) : socket_(std::move(socket)) {}
  platform::IoResult Read(char* buffer, std::size_t size, TTime deadline,
                          const platform::Waker* waker) override;
  bool Write(std::string_view data, TTime deadline) override;
  void ShutdownWrite() override;

 private:
  platform::Socket socket_;
};

}  // namespace net
