#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <iterator>
#include <regex>
#include <string>

// A connection of the test's own to the service, for what an HTTP client library would not send:
// raw bytes, half a request, a half-close.
class RawConnection {
 public:
  // Reads give up after `limitSeconds`.
  explicit RawConnection(int port, int limitSeconds = 30) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
    timeval limit{limitSeconds, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Connected() const { return fd_ >= 0; }
  bool Send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // The test sends nothing more; the service may still answer.
  void HalfClose() { ::shutdown(fd_, SHUT_WR); }
  // Everything the service sends until it closes the connection (or the limit passes).
  std::string ReadToEnd() {
    std::string answer;
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, n);
    closedByService_ = n == 0;
    return answer;
  }
  // The last ReadToEnd ended because the service closed the connection, not by the time limit.
  bool ClosedByService() const { return closedByService_; }

 private:
  int fd_;
  bool closedByService_ = false;
};

// Sends raw bytes on a connection of their own and reads until the service closes it.
inline std::string Raw(int port, const std::string& bytes) {
  RawConnection connection(port);
  if (!connection.Connected() || !connection.Send(bytes)) return "";
  return connection.ReadToEnd();
}

inline size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// How many answers the text holds: their status lines (a body may name HTTP/1.1 too).
inline size_t Answers(const std::string& text) {
  static const std::regex statusLine("HTTP/1\\.1 [1-5][0-9][0-9] [A-Z]");
  return static_cast<size_t>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), statusLine), {}));
}
