#include "app/service/ServiceRoutes.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "app/service/AccessToken.h"
#include "app/service/RequestGuard.h"
#include "app/service/ResponseCodec.h"
#include "base/FileLogger.h"
#include "base/StrResUnit.h"
#include "base/UConstUnit.h"
#include "platform/Cp1251.h"
#include "platform/Identity.h"
#include "refund/ReceiptRefunds.h"
#include "refund/SearchInput.h"
#include "register/RefundRegister.h"

namespace {

constexpr std::size_t kMaxBody = 64 * 1024;
constexpr const char* kJson = "application/json; charset=utf-8";

void Send(httplib::Response& res, const THttpAnswer& answer) {
  res.status = answer.Status;
  if (answer.RetryAfterSeconds > 0)
    res.set_header("Retry-After", std::to_string(answer.RetryAfterSeconds));
  res.set_content(answer.Body, kJson);
}

void SendError(httplib::Response& res, const TServiceError& e) {
  Send(res, {e.Status, ErrorJson(e), e.RetryAfterSeconds});
}

std::optional<std::string> HeaderOf(const httplib::Request& req, const char* name) {
  if (!req.has_header(name)) return std::nullopt;
  return req.get_header_value(name);
}

TGuardedRequest GuardedOf(const httplib::Request& req) {
  const std::string length = req.get_header_value("Content-Length");
  const bool hasBody = req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ||
                       req.has_header("Transfer-Encoding") || (!length.empty() && length != "0");
  return {req.method,
          req.get_header_value("Host"),
          HeaderOf(req, "Origin"),
          HeaderOf(req, "Sec-Fetch-Site"),
          req.get_header_value("Content-Type"),
          hasBody};
}

// Every other method on the service's resources: 405 with the methods it takes.
void NotAllowed(httplib::Response& res, const char* allow) {
  res.set_header("Allow", allow);
  SendError(res, ServiceError("method_not_allowed", std::string("allowed: ") + allow));
}

// An error answer made by the HTTP layer itself (no route, a body too large, a malformed
// request): the same JSON as every other error.
TServiceError TransportError(int status) {
  if (status == 413) return ServiceError("body_too_large", "the body is larger than 64 kB");
  if (status == 404) return ServiceError("not_found", "no such resource");
  if (status == 400) return ServiceError("bad_request", "the HTTP request is malformed");
  if (status == 414) return ServiceError("uri_too_long", "the request line is too long");
  if (status == 431)
    return ServiceError("request_header_too_large", "the request's headers are too large");
  TServiceError e = ServiceError("internal", "HTTP status " + std::to_string(status));
  e.Status = status;
  return e;
}

}  // namespace

// When each request began, per serving thread, for the log line written after its answer.
struct TRefundService::TRequestLog {
  std::mutex mutex;
  std::map<std::thread::id, std::chrono::steady_clock::time_point> started;

  void Begin() {
    std::lock_guard lock(mutex);
    started[std::this_thread::get_id()] = std::chrono::steady_clock::now();
  }
  double TakeMilliseconds() {
    std::lock_guard lock(mutex);
    const auto found = started.find(std::this_thread::get_id());
    if (found == started.end()) return 0;
    const auto elapsed = std::chrono::steady_clock::now() - found->second;
    started.erase(found);
    return std::chrono::duration<double, std::milli>(elapsed).count();
  }
};

TRefundService::TRefundService(TServiceConfig config, refreg::RefundRegister& store)
    : config_(std::move(config)),
      store_(store),
      desk_(store, config_.DeskId),
      requests_(store, platform::HostName()),
      queue_(config_.QueueCapacity),
      log_(std::make_unique<TRequestLog>()) {
  config_.Guard.ListenAddress = config_.Listen.Address;
  // The machine's own name reaches it as well (https://till-1:8715 on the shop's network).
  if (const std::string host = platform::HostName(); !host.empty())
    config_.Guard.Hosts.push_back(host);
}

TRefundService::~TRefundService() {
  Stop();
}

bool TRefundService::Bind(std::string& error) {
  const TServeOptions& listen = config_.Listen;
  if (!listen.TlsCert.empty()) {
    auto tls = std::make_unique<httplib::SSLServer>(listen.TlsCert.c_str(), listen.TlsKey.c_str());
    if (!tls->is_valid()) {
      error = "the TLS certificate " + listen.TlsCert + " or its key " + listen.TlsKey +
              " cannot be used (missing, unreadable, or not a matching PEM pair)";
      return false;
    }
    server_ = std::move(tls);
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  const std::size_t threads = config_.Threads;
  server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  // Only SO_REUSEADDR: with the library's SO_REUSEPORT a second service would share a port that
  // is taken instead of failing to start.
  // TCP_NODELAY on the listening socket passes to every accepted one: an answer goes out at
  // once instead of waiting for the client's delayed acknowledgement (about 40 ms a request).
  server_->set_socket_options([](int socket) {
    int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  });
  server_->set_payload_max_length(kMaxBody);
  server_->set_keep_alive_timeout(2);
  server_->set_read_timeout(10);
  AddRoutes();
  requests_.ReleaseLeftRunning();
  if (listen.Port == 0) {
    port_ = server_->bind_to_any_port(listen.Address);
  } else {
    port_ = server_->bind_to_port(listen.Address, listen.Port) ? listen.Port : -1;
  }
  if (port_ <= 0) {
    error = "cannot listen on " + listen.Address + ":" + std::to_string(listen.Port) +
            " (the port is taken, or the address is not one of this machine's)";
    return false;
  }
  return true;
}

bool TRefundService::Serve() {
  serving_ = true;
  const bool served = stopping_ || server_->listen_after_bind();
  serving_ = false;
  return served;
}

void TRefundService::Stop() {
  stopping_ = true;
  // The running refund finishes and answers before the server goes.
  queue_.Stop();
  if (!server_) return;
  // A stop that comes as the serving begins waits for the server to run, or it would be lost.
  for (int i = 0; i < 200 && serving_ && !server_->is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  server_->stop();
}

void TRefundService::AddRoutes() {
  server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    log_->Begin();
    std::optional<TServiceError> refusal = GuardRequest(config_.Guard, GuardedOf(req));
    if (!refusal && !config_.Token.empty() &&
        !BearerMatches(req.get_header_value("Authorization"), config_.Token)) {
      res.set_header("WWW-Authenticate", "Bearer");
      refusal = ServiceError("unauthorized", "a valid Authorization: Bearer token is required");
    }
    if (!refusal) {
      const std::string origin = req.get_header_value("Origin");
      if (!origin.empty() && IsTrustedOrigin(config_.Guard, origin)) {
        res.set_header("Access-Control-Allow-Origin", origin);
        res.set_header("Vary", "Origin");
      }
      return httplib::Server::HandlerResponse::Unhandled;
    }
    // The body of a refused request is never read: the connection ends with the answer, so
    // that what is left of it cannot be taken for a request of its own.
    res.set_header("Connection", "close");
    SendError(res, *refusal);
    return httplib::Server::HandlerResponse::Handled;
  });
  server_->set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        SendError(res, TransportError(res.status));
        return httplib::Server::HandlerResponse::Handled;
      }));
  server_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    char took[32];
    std::snprintf(took, sizeof took, "%.1f ms", log_->TakeMilliseconds());
    const std::string id = res.get_header_value("X-Request-Id");
    LogMessage("HTTP " + req.method + " " + req.path + " " + std::to_string(res.status) + " " +
               took + (id.empty() ? "" : " requestId=" + id));
  });
  const auto Route =
      [this](void (TRefundService::*handler)(const httplib::Request&, httplib::Response&)) {
        return httplib::Server::Handler(
            [this, handler](const httplib::Request& req, httplib::Response& res) {
              (this->*handler)(req, res);
            });
      };
  server_->Get(R"(/v1/receipts/([^/]+))", Route(&TRefundService::GetReceipt));
  server_->Post("/v1/refunds", Route(&TRefundService::PostRefund));
  server_->Get("/v1/refunds", Route(&TRefundService::GetRefunds));
  server_->Get("/v1/health", Route(&TRefundService::GetHealth));
  struct TResource {
    const char* path;
    const char* allow;
  };
  for (const TResource& r :
       {TResource{R"(/v1/receipts/[^/]+)", "GET"}, TResource{"/v1/refunds", "GET, POST"},
        TResource{"/v1/health", "GET"}}) {
    const httplib::Server::Handler refuse = [allow = r.allow](const httplib::Request&,
                                                              httplib::Response& res) {
      NotAllowed(res, allow);
    };
    server_->Put(r.path, refuse);
    server_->Delete(r.path, refuse);
    server_->Patch(r.path, refuse);
    server_->Options(r.path, refuse);
    if (std::string_view(r.allow).find("POST") == std::string_view::npos)
      server_->Post(r.path, refuse);
  }
}

bool TRefundService::OnDevice(const std::function<void()>& work, TServiceError& refusal) {
  auto done = std::make_shared<std::promise<bool>>();
  std::future<bool> ran = done->get_future();
  const bool taken = queue_.TrySubmit([&work, done](bool run) {
    if (run) work();
    done->set_value(run);
  });
  if (taken && ran.get()) return true;
  refusal = stopping_ ? ServiceError("shutting_down", "the service is stopping")
                      : ServiceError("printer_busy", "the device queue is full");
  return false;
}

void TRefundService::GetReceipt(const httplib::Request& req, httplib::Response& res) {
  const int number = IsPlainNumber(req.matches[1].str())
                         ? RecieptNumberOf(platform::Utf8ToCp1251(req.matches[1].str()))
                         : 0;
  if (number <= 0)
    return SendError(res, ServiceError("invalid_receipt_number",
                                       "not a receipt number: " + req.matches[1].str()));
  std::variant<TReceiptLookup, TServiceError> found = TServiceError{};
  TServiceError refusal;
  if (!OnDevice([&] { found = desk_.Lookup(number); }, refusal)) return SendError(res, refusal);
  if (const auto* error = std::get_if<TServiceError>(&found)) return SendError(res, *error);
  Send(res, {200, ReceiptJson(number, std::get<TReceiptLookup>(found)), 0});
}

std::optional<refreg::RefundAttempt> TRefundService::ClosedSince(int32_t recieptNo,
                                                                 int64_t attemptId) {
  if (attemptId <= 0) return std::nullopt;
  for (const refreg::RefundAttempt& a : store_.History(recieptNo))
    if (a.Id == attemptId && a.State == refreg::AttemptState::Closed) return a;
  return std::nullopt;
}

TRunAnswer TRefundService::RunRefund(const TRefundRequestBody& request, int64_t previousAttempt) {
  if (const auto closed = ClosedSince(request.Receipt, previousAttempt))
    return {{201, RefundJson(*closed, {}), 0}, true, closed->Id};
  TRefundOutcome outcome;
  TServiceError refusal;
  if (!OnDevice([&] { outcome = desk_.Refund(request); }, refusal))
    return {{refusal.Status, ErrorJson(refusal), refusal.RetryAfterSeconds}, false, 0};
  // A refund that the recovery found closed belongs to the request that started it (the
  // attempt names it from before the open, so a restart knows it too); to any other request
  // the receipt is refunded already.
  if (outcome.Refund && outcome.Recovered && outcome.Refund->Id != previousAttempt &&
      outcome.Refund->RequestId != request.RequestId)
    outcome.Error =
        CoreFailure(TFailureKind::AlreadyRefunded, msgAlreadyRefunded,
                    "refund reciept " + std::to_string(RefundReceiptNo(*outcome.Refund)) +
                        " of an earlier request closed it");
  else if (outcome.Refund)
    return {{201, RefundJson(*outcome.Refund, outcome.Notices, outcome.Payout), 0},
            true,
            outcome.AttemptId};
  const TServiceError error =
      outcome.Error ? *outcome.Error : ServiceError("internal", "the refund ended without result");
  return {{error.Status, ErrorJson(error), error.RetryAfterSeconds},
          !error.Retryable,
          outcome.AttemptId};
}

void TRefundService::PostRefund(const httplib::Request& req, httplib::Response& res) {
  auto decoded = DecodeRefundRequest(req.body);
  if (const auto* error = std::get_if<TServiceError>(&decoded)) return SendError(res, *error);
  const TRefundRequestBody& request = std::get<TRefundRequestBody>(decoded);
  res.set_header("X-Request-Id", request.RequestId);
  Send(res,
       requests_.Handle(request, [&](int64_t previous) { return RunRefund(request, previous); }));
}

void TRefundService::GetRefunds(const httplib::Request& req, httplib::Response& res) {
  std::optional<int32_t> number;
  for (const auto& [name, value] : req.params) {
    if (name != "receipt")
      return SendError(res, ServiceError("unknown_field", "unknown parameter " + name, name));
    const int n = IsPlainNumber(value) ? RecieptNumberOf(platform::Utf8ToCp1251(value)) : 0;
    if (n <= 0)
      return SendError(res,
                       ServiceError("invalid_receipt_number", "not a receipt number: " + value));
    number = n;
  }
  try {
    Send(res, {200, HistoryJson(number, store_.History(number)), 0});
  } catch (const std::exception& e) {
    SendError(res,
              CoreFailure(TFailureKind::RegisterUnavailable, msgRegisterUnavailable, e.what()));
  }
}

void TRefundService::GetHealth(const httplib::Request&, httplib::Response& res) {
  std::optional<TPrinterIdentity> printer;
  std::string state = "busy";
  // A refund on the device is not waited for: the printer is then busy, not unreachable, and
  // named as it last answered (a health call just before may still be ending on the device).
  TServiceError refusal;
  if (queue_.Pending() == 0 &&
      OnDevice([&] { printer = desk_.Identify(); }, refusal)) {
    state = printer ? "ready" : "unreachable";
    std::lock_guard lock(printerMutex_);
    lastPrinter_ = printer;
  } else {
    std::lock_guard lock(printerMutex_);
    printer = lastPrinter_;
  }
  Send(res, {200, HealthJson(config_.Version, ComPortName, printer, state, store_.Describe()), 0});
}
