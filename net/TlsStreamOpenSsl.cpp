// TLS over an accepted connection with OpenSSL. The socket stays non-blocking: every SSL call
// that wants the socket is followed by a wait on it with the connection's deadline, so a client
// stalling inside the handshake or a record is bounded as a plain one is.
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <pthread.h>
#include <signal.h>

#include <climits>

#include "net/Tls.h"

namespace net {

namespace {

std::string OpenSslError(const std::string& what) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return what;
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return what + ": " + text;
}

struct SslCtxFree {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
struct SslFree {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};

// Writes of OpenSSL go through write(2), which raises SIGPIPE on a connection the client reset;
// the signal is blocked on the connection's own thread (which ends with the connection), never
// for the whole process.
void BlockSigPipeOnThisThread() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace

class TTlsContext {
 public:
  explicit TTlsContext(SSL_CTX* ctx) : ctx_(ctx) {}
  SSL_CTX* Get() const { return ctx_.get(); }

 private:
  std::unique_ptr<SSL_CTX, SslCtxFree> ctx_;
};

namespace {

class TTlsStream : public TByteStream {
 public:
  TTlsStream(SSL* ssl, platform::Socket socket) : ssl_(ssl), socket_(std::move(socket)) {}

  bool Start(TTime deadline, const platform::Waker* waker) override {
    BlockSigPipeOnThisThread();
    if (!ssl_ || SSL_set_fd(ssl_.get(), static_cast<int>(socket_.Get())) != 1) return false;
    for (;;) {
      const int rc = SSL_accept(ssl_.get());
      if (rc == 1) return true;
      if (Await(rc, deadline, waker) != platform::IoStatus::Ok) return false;
    }
  }

  platform::IoResult Read(char* buffer, std::size_t size, TTime deadline,
                          const platform::Waker* waker) override {
    const int chunk = size > INT_MAX ? INT_MAX : static_cast<int>(size);
    for (;;) {
      const int rc = SSL_read(ssl_.get(), buffer, chunk);
      if (rc > 0) return {platform::IoStatus::Ok, static_cast<std::size_t>(rc)};
      const platform::IoStatus waited = Await(rc, deadline, waker);
      if (waited != platform::IoStatus::Ok) return {waited, 0};
    }
  }

  bool Write(std::string_view data, TTime deadline) override {
    while (!data.empty()) {
      const int chunk = data.size() > INT_MAX ? INT_MAX : static_cast<int>(data.size());
      const int rc = SSL_write(ssl_.get(), data.data(), chunk);
      if (rc > 0) {
        data.remove_prefix(static_cast<std::size_t>(rc));
      } else if (Await(rc, deadline, nullptr) != platform::IoStatus::Ok) {
        return false;
      }
    }
    return true;
  }

  void ShutdownWrite() override {
    SSL_shutdown(ssl_.get());  // our close_notify; the client's is not waited for
    platform::ShutdownWrite(socket_);
  }

 private:
  // After an SSL call returned `rc`: waits for what it wants from the socket (Ok to call it
  // again), or says why the stream is over.
  platform::IoStatus Await(int rc, TTime deadline, const platform::Waker* waker) {
    const int error = SSL_get_error(ssl_.get(), rc);
    ERR_clear_error();
    switch (error) {
      case SSL_ERROR_WANT_READ:
        return platform::WaitReadable(socket_, MsUntil(deadline), waker);
      case SSL_ERROR_WANT_WRITE:
        return platform::WaitWritable(socket_, MsUntil(deadline));
      case SSL_ERROR_ZERO_RETURN:
        return platform::IoStatus::Closed;
      default:
        return platform::IoStatus::Failed;
    }
  }

  std::unique_ptr<SSL, SslFree> ssl_;
  platform::Socket socket_;
};

}  // namespace

std::shared_ptr<TTlsContext> LoadTlsContext(const std::string& certPath, const std::string& keyPath,
                                            std::string& error) {
  ERR_clear_error();
  SSL_CTX* raw = SSL_CTX_new(TLS_server_method());
  if (!raw) {
    error = OpenSslError("cannot make a TLS context");
    return nullptr;
  }
  auto context = std::make_shared<TTlsContext>(raw);
  SSL_CTX_set_min_proto_version(raw, TLS1_2_VERSION);
  SSL_CTX_set_mode(raw, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  if (SSL_CTX_use_certificate_chain_file(raw, certPath.c_str()) != 1) {
    error = OpenSslError("cannot use the certificate " + certPath);
    return nullptr;
  }
  if (SSL_CTX_use_PrivateKey_file(raw, keyPath.c_str(), SSL_FILETYPE_PEM) != 1) {
    error = OpenSslError("cannot use the key " + keyPath);
    return nullptr;
  }
  if (SSL_CTX_check_private_key(raw) != 1) {
    error = OpenSslError("the key does not match the certificate");
    return nullptr;
  }
  return context;
}

std::unique_ptr<TByteStream> MakeTlsStream(TTlsContext& context, platform::Socket socket) {
  return std::make_unique<TTlsStream>(SSL_new(context.Get()), std::move(socket));
}

}  // namespace net
