// The server with TLS (the Linux build): a throwaway self-signed certificate made by the openssl
// command, and an OpenSSL client on a plain blocking socket.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "common/TempDir.h"
#include "net/HttpServer.h"

namespace {

// Makes cert.pem and key.pem in `dir`; false when the openssl command is missing or fails.
bool MakeCertificate(const TempDir& dir) {
  const std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost"
      " -keyout '" +
      dir.File("key.pem") + "' -out '" + dir.File("cert.pem") + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// One request over TLS with "Connection: close": everything the server sent until its close.
std::string AskOverTls(int port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return "no connection";
  }
  timeval patience{20, 0};  // a hung server fails the test instead of hanging it
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ctx(SSL_CTX_new(TLS_client_method()),
                                                        SSL_CTX_free);
  std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(ctx.get()), SSL_free);
  SSL_set_fd(ssl.get(), fd);
  std::string received;
  if (SSL_connect(ssl.get()) == 1 &&
      SSL_write(ssl.get(), request.data(), static_cast<int>(request.size())) > 0) {
    char buffer[4096];
    int n;
    while ((n = SSL_read(ssl.get(), buffer, sizeof buffer)) > 0) received.append(buffer, n);
  } else {
    received = "no handshake";
  }
  ssl.reset();
  ::close(fd);
  return received;
}

TEST(HttpTlsTest, ServesARequestOverTls) {
  TempDir dir;
  ASSERT_TRUE(MakeCertificate(dir)) << "the openssl command made no certificate";
  net::THttpHandlers handlers;
  handlers.Handle = [](const net::THttpRequest& request, net::THttpResponse& response) {
    response.Body = request.Path + (request.Peer.Tls ? " encrypted" : " plain");
  };
  net::THttpServer server(net::THttpLimits{}, handlers);
  std::string error;
  ASSERT_TRUE(server.UseTls(dir.File("cert.pem"), dir.File("key.pem"), error)) << error;
  ASSERT_TRUE(server.Listen("127.0.0.1", 0, error)) << error;
  std::thread serving([&server] { server.Serve(); });

  const std::string answer =
      AskOverTls(server.Port(), "GET /hello HTTP/1.1\r\nConnection: close\r\n\r\n");
  server.Stop();
  serving.join();
  EXPECT_EQ(answer.substr(0, 17), "HTTP/1.1 200 OK\r\n") << answer;
  EXPECT_NE(answer.find("\r\n\r\n/hello encrypted"), std::string::npos) << answer;
}

TEST(HttpTlsTest, RefusesACertificateItCannotUse) {
  TempDir dir;
  TempDir::Write(dir.File("cert.pem"), "not a certificate");
  net::THttpServer server(net::THttpLimits{}, net::THttpHandlers{});
  std::string error;
  EXPECT_FALSE(server.UseTls(dir.File("cert.pem"), dir.File("key.pem"), error));
  EXPECT_NE(error.find("certificate"), std::string::npos) << error;
  EXPECT_FALSE(server.UseTls(dir.File("missing.pem"), dir.File("key.pem"), error));
}

}  // namespace
