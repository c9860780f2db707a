#pragma once

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Sockets.h"

// A client over the sockets seam that sends raw bytes and reads answers back (what an HTTP
// client library would not send: half a request, a half-close, a flood), so that the same tests
// run on Linux and under Wine.
class THttpTestClient {
 public:
  struct TAnswer {
    int Status = 0;
    std::string Head;                            // the status line and the headers, as sent
    std::map<std::string, std::string> Headers;  // names in lower case
    std::string Body;
    bool Has(const std::string& name, const std::string& value) const {
      const auto it = Headers.find(name);
      return it != Headers.end() && it->second == value;
    }
  };

  // Generous: nothing in these tests should come near it unless the server hangs.
  static constexpr int64_t kPatienceMs = 20000;

  explicit THttpTestClient(int port) {
    std::string error;
    socket_ = platform::ConnectTcp("127.0.0.1", port, kPatienceMs, error);
    if (!socket_.Valid()) throw std::runtime_error(error);
  }

  bool Send(std::string_view data) {
    while (!data.empty()) {
      const auto r = platform::WriteSome(socket_, data.data(), data.size(), kPatienceMs);
      if (r.Status != platform::IoStatus::Ok) return false;
      data.remove_prefix(r.Bytes);
    }
    return true;
  }

  void ShutdownWrite() { platform::ShutdownWrite(socket_); }

  // The next answer (a 100 Continue counts as one); nullopt when the connection ended or the time
  // ran out first.
  std::optional<TAnswer> Read(int64_t timeoutMs = kPatienceMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t headEnd;
    while ((headEnd = pending_.find("\r\n\r\n")) == std::string::npos) {
      if (!More(deadline)) return std::nullopt;
    }
    TAnswer answer;
    answer.Head = pending_.substr(0, headEnd + 2);
    pending_.erase(0, headEnd + 4);
    ParseHead(answer);
    const auto length = answer.Headers.find("content-length");
    const std::size_t size =
        length == answer.Headers.end() ? 0 : std::strtoul(length->second.c_str(), nullptr, 10);
    while (pending_.size() < size) {
      if (!More(deadline)) return std::nullopt;
    }
    answer.Body = pending_.substr(0, size);
    pending_.erase(0, size);
    return answer;
  }

  // True when the server ends the connection (an end of input or a reset) within the time with
  // nothing more sent.
  bool Closed(int64_t timeoutMs = kPatienceMs) {
    const platform::IoStatus end = End(timeoutMs);
    return (end == platform::IoStatus::Closed || end == platform::IoStatus::Failed) &&
           pending_.empty();
  }

  // Everything still to come until the server ends the connection (or the time runs out), with
  // what was read and not yet taken; `end` (when given) receives how reading ended.
  std::string ReadToEnd(int64_t timeoutMs = kPatienceMs, platform::IoStatus* end = nullptr) {
    const platform::IoStatus ended = End(timeoutMs);
    if (end) *end = ended;
    std::string all;
    all.swap(pending_);
    return all;
  }

  // How reading ended: Closed for an orderly end of input, Failed for a reset, Timeout.
  platform::IoStatus End(int64_t timeoutMs = kPatienceMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      char buffer[4096];
      const auto r = platform::ReadSome(socket_, buffer, sizeof buffer, MsLeft(deadline), nullptr);
      if (r.Status != platform::IoStatus::Ok) return r.Status;
      pending_.append(buffer, r.Bytes);
    }
  }

 private:
  using Clock = std::chrono::steady_clock;

  static int64_t MsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? left : 0;
  }

  bool More(Clock::time_point deadline) {
    char buffer[4096];
    const auto r = platform::ReadSome(socket_, buffer, sizeof buffer, MsLeft(deadline), nullptr);
    if (r.Status != platform::IoStatus::Ok) return false;
    pending_.append(buffer, r.Bytes);
    return true;
  }

  static void ParseHead(TAnswer& answer) {
    std::string_view head = answer.Head;
    const std::size_t space = head.find(' ');
    answer.Status = std::atoi(std::string(head.substr(space + 1, 3)).c_str());
    head.remove_prefix(head.find("\r\n") + 2);
    while (!head.empty()) {
      const std::size_t end = head.find("\r\n");
      const std::string_view line = head.substr(0, end);
      const std::size_t colon = line.find(':');
      std::string name(line.substr(0, colon));
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      answer.Headers[name] = std::string(value);
      head.remove_prefix(end + 2);
    }
  }

  platform::SocketLibrary sockets_;
  platform::Socket socket_;
  std::string pending_;
};
