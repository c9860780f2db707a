// `storno serve` as a process: a service that cannot start exits 1 with the reason, misuse 64;
// TLS with a token answers only the token's holder; SIGTERM lets the running refund finish and
// ends with 0.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "RawHttp.h"
#include "ServeRunner.h"
#include "common/TempDir.h"

namespace {

// A listening socket on 127.0.0.1 holding a port of its own.
class HeldPort {
 public:
  HeldPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 1);
    socklen_t size = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &size);
    port_ = ntohs(addr.sin_port);
  }
  ~HeldPort() { Release(); }
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

std::string Listen(int port) {
  return "127.0.0.1:" + std::to_string(port);
}

// Waits until the service says it listens (its output file names the address).
bool WaitListening(const std::string& outFile) {
  for (int i = 0; i < 500; ++i) {
    if (TempDir::Read(outFile).find("listening on") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

class ServeProcess : public ::testing::Test {
 protected:
  TempDir dir_;
  ServeRunner storno_{dir_.File("out.txt")};
  const std::vector<std::string> env_ = {"DISPLAY=", "WAYLAND_DISPLAY="};
};

}  // namespace

TEST_F(ServeProcess, AServiceThatCannotStartSaysWhy) {
  HeldPort taken;
  EXPECT_EQ(storno_.Run({"--demo", "serve", "--listen", Listen(taken.Port())}, env_), 1);
  EXPECT_NE(storno_.Output().find("cannot listen on"), std::string::npos) << storno_.Output();

  TempDir::Write(dir_.File("token"), "t0ken\n");
  EXPECT_EQ(
      storno_.Run({"--demo", "serve", "--listen", "127.0.0.1:0", "--token-file", dir_.File("token"),
                   "--tls-cert", dir_.File("none.pem"), "--tls-key", dir_.File("none.pem")},
                  env_),
      1);
  EXPECT_NE(storno_.Output().find("certificate"), std::string::npos) << storno_.Output();

  EXPECT_EQ(storno_.Run({"--demo", "serve", "--token-file", dir_.File("nothing")}, env_), 1);
  EXPECT_NE(storno_.Output().find("token file"), std::string::npos) << storno_.Output();

  // Misuse: another machine's reach without a token and TLS, a malformed address.
  EXPECT_EQ(storno_.Run({"serve", "--listen", "0.0.0.0:8715"}, env_), 64);
  EXPECT_EQ(storno_.Run({"serve", "--listen", "localhost"}, env_), 64);
  EXPECT_EQ(storno_.Run({"serve", "--tls-cert", "c.pem"}, env_), 64);
}

TEST_F(ServeProcess, OverTlsOnlyTheTokenIsServedAndSigtermLetsTheRefundFinish) {
  const std::string cert = dir_.File("cert.pem"), key = dir_.File("key.pem");
  const std::string make =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
      "-keyout " +
      key + " -out " + cert + " >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no openssl command to make a certificate";
  TempDir::Write(dir_.File("token"), "t0ken-of-the-desk\n");
  HeldPort free;
  const int port = free.Port();
  free.Release();
  std::vector<std::string> env = env_;
  env.push_back("STORNO_TEST_PAUSE=after-open:" + dir_.File("pause"));
  std::filesystem::create_directories(dir_.File("pause"));
  storno_.Start({"--demo", "serve", "--listen", Listen(port), "--token-file", dir_.File("token"),
                 "--tls-cert", cert, "--tls-key", key},
                env);
  ASSERT_TRUE(WaitListening(dir_.File("out.txt"))) << storno_.Output();

  httplib::SSLClient client("127.0.0.1", port);
  client.enable_server_certificate_verification(false);
  client.set_read_timeout(60);
  auto result = client.Get("/v1/health");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 401);
  const httplib::Headers bearer = {{"Authorization", "Bearer t0ken-of-the-desk"}};
  result = client.Get("/v1/health", bearer);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200) << result->body;

  // A refund stopped just after the open; SIGTERM meanwhile; the refund finishes and answers.
  auto refund = std::async(std::launch::async, [&] {
    httplib::SSLClient own("127.0.0.1", port);
    own.enable_server_certificate_verification(false);
    own.set_read_timeout(60);
    return own.Post("/v1/refunds", bearer,
                    R"({"receipt": 1001, "reason": "R", "requestId": "term-1"})",
                    "application/json");
  });
  for (int i = 0; i < 1000 && !std::filesystem::exists(dir_.File("pause/paused")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(std::filesystem::exists(dir_.File("pause/paused")));
  // A client that holds a connection and sends nothing is dropped at once, while the refund
  // is still held: a stop does not wait for the clients (nor for the handshake's own limit).
  THttpTestClient idle(port);
  storno_.Signal(SIGTERM);
  platform::IoStatus end = platform::IoStatus::Ok;
  EXPECT_EQ(idle.ReadToEnd(5000, &end), "");
  EXPECT_EQ(end, platform::IoStatus::Closed);
  TempDir::Write(dir_.File("pause/resume"), "");
  const auto answered = refund.get();
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->status, 201) << answered->body;
  EXPECT_EQ(storno_.Wait(), 0) << storno_.Output();
  EXPECT_NE(storno_.Output().find("listening on https://"), std::string::npos);
}
