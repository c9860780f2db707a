#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/service/DeviceQueue.h"
#include "app/service/IdempotentRefunds.h"
#include "app/service/RequestGuard.h"
#include "app/service/ServeOptions.h"
#include "app/service/ServiceDesk.h"

namespace net {
class THttpServer;
struct THttpRequest;
struct THttpResponse;
}  // namespace net
namespace refreg {
class RefundRegister;
}

// What the service is started with.
struct TServiceConfig {
  TServeOptions Listen;
  std::string Token;   // the bearer token every request must carry; empty: none asked
  std::string DeskId;  // this desk's identity, named in every refund attempt
  // Who may talk to the service: programs, never pages (its listen address is Listen's).
  TRequestGuard Guard;
  std::string Version;
  std::size_t QueueCapacity = 4;  // device requests waiting besides the running one
  // Connections open at once; at the limit a new one closes the oldest idle or slow one.
  std::size_t Connections = 64;
};

// The refund service over HTTP/1.1 with JSON: the routes, the token check, the log line per
// request, the device queue in front of the desk, and the idempotent refunds. The register is
// the caller's and outlives the service.
class TRefundService {
 public:
  TRefundService(TServiceConfig config, refreg::RefundRegister& store);
  ~TRefundService();
  TRefundService(const TRefundService&) = delete;
  TRefundService& operator=(const TRefundService&) = delete;

  // Binds the address (TLS when the options name a certificate); false with the reason.
  bool Bind(std::string& error);
  // The port bound (the one chosen by the system for port 0).
  int Port() const { return port_; }
  // Serves until Stop; false when serving failed.
  bool Serve();
  // Takes no more device work (waiting requests answer 503), lets the running refund finish,
  // then stops the server. Safe from any thread, more than once.
  void Stop();

 private:
  // Before the body is read: who may ask at all (pages, names, the token).
  bool Screen(const net::THttpRequest& head, net::THttpResponse& refusal);
  // The route of the path and method.
  void Route(const net::THttpRequest& req, net::THttpResponse& res);
  void GetReceipt(const std::string& number, net::THttpResponse& res);
  void PostRefund(const net::THttpRequest& req, net::THttpResponse& res);
  void GetRefunds(const net::THttpRequest& req, net::THttpResponse& res);
  void GetHealth(net::THttpResponse& res);
  // Runs the work on the device's thread and waits for it; false with the error to answer when
  // the queue is full or stopping.
  bool OnDevice(const std::function<void()>& work, TServiceError& refusal);
  TRunAnswer RunRefund(const TRefundRequestBody& request, int64_t previousAttempt);
  // The earlier run's attempt, when it has been closed since (by another request's recovery):
  // that refund is this request's final result.
  std::optional<refreg::RefundAttempt> ClosedSince(int32_t recieptNo, int64_t attemptId);

  TServiceConfig config_;
  refreg::RefundRegister& store_;
  TServiceDesk desk_;
  TIdempotentRefunds requests_;
  TDeviceQueue queue_;
  // The printer as it last identified itself, for a health answer while it is busy.
  std::mutex printerMutex_;
  std::optional<TPrinterIdentity> lastPrinter_;
  std::unique_ptr<net::THttpServer> server_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
};
