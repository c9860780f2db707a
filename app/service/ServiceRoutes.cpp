/*
 * Puts the refund service on HTTP. TRefundService binds a server whose handlers check each
 * request's head, route it by path and method, and answer everything, errors included, in JSON.
 * Receipt lookups, refunds and printer identity go one at a time through OnDevice into the device
 * queue and desk_. A refund POST passes through requests_.Handle, which gives RunRefund the
 * earlier attempt of the same request. History reads and already-closed repeats go straight to the
 * register. Bind must succeed before Serve does anything; the destructor calls Stop.
 */
#include "app/service/ServiceRoutes.h"

#include <cstdio>
#include <future>

#include "app/service/AccessToken.h"
#include "app/service/RequestGuard.h"
#include "app/service/ResponseCodec.h"
#include "base/FileLogger.h"
#include "base/StrResUnit.h"
#include "base/UConstUnit.h"
#include "net/HttpServer.h"
#include "platform/Cp1251.h"
#include "platform/Identity.h"
#include "refund/ReceiptRefunds.h"
#include "refund/SearchInput.h"
#include "register/RefundRegister.h"

namespace {

using net::THttpRequest;
using net::THttpResponse;

// Every answer carries this type, errors too.
constexpr const char* kJson = "application/json; charset=utf-8";
constexpr std::string_view kReceipts = "/v1/receipts/";

// Retry-After is only sent when the answer gives a positive delay.
void Send(THttpResponse& res, const THttpAnswer& answer) {
  res.Status = answer.Status;
  if (answer.RetryAfterSeconds > 0)
    res.Set("Retry-After", std::to_string(answer.RetryAfterSeconds));
  res.Set("Content-Type", kJson);
  res.Body = answer.Body;
}

void SendError(THttpResponse& res, const TServiceError& e) {
  Send(res, {e.Status, ErrorJson(e), e.RetryAfterSeconds});
}

// Keeps an absent header apart from an empty one, which the guard needs for Origin and
// Sec-Fetch-Site.
std::optional<std::string> HeaderOf(const THttpRequest& req, std::string_view name) {
  const std::string* value = req.Header(name);
  return value ? std::optional<std::string>(*value) : std::nullopt;
}

std::string ValueOf(const THttpRequest& req, std::string_view name) {
  return HeaderOf(req, name).value_or("");
}

TGuardedRequest GuardedOf(const THttpRequest& req) {
  const std::string length = ValueOf(req, "Content-Length");
  // A body is assumed for POST, PUT and PATCH, for any Transfer-Encoding, or for a Content-Length
  // other than empty or "0"; a GET with "Content-Length: 5" therefore counts as having one.
  const bool hasBody = req.Method == "POST" || req.Method == "PUT" || req.Method == "PATCH" ||
                       req.Header("Transfer-Encoding") || (!length.empty() && length != "0");
  return {req.Method,
          ValueOf(req, "Host"),
          HeaderOf(req, "Origin"),
          HeaderOf(req, "Sec-Fetch-Site"),
          ValueOf(req, "Content-Type"),
          hasBody};
}

// Every other method on the service's resources: 405 with the methods it takes.
void NotAllowed(THttpResponse& res, const char* allow) {
  res.Set("Allow", allow);
  SendError(res, ServiceError("method_not_allowed", std::string("allowed: ") + allow));
}

// An error answer made by the HTTP layer itself (a malformed or oversized request, one too slow
// to arrive): the same JSON as every other error.
TServiceError TransportError(int status) {
  // Each status the HTTP layer produces gets its own code; any other, such as 503, keeps that
  // status under the code internal.
  switch (status) {
    case 400:
      return ServiceError("bad_request", "the HTTP request is malformed");
    case 408:
      return ServiceError("request_timeout", "the request did not arrive in time");
    case 413:
      return ServiceError("body_too_large", "the body is larger than 64 kB");
    case 414:
      return ServiceError("uri_too_long", "the request line is too long");
    case 431:
      return ServiceError("request_header_too_large", "the request's headers are too large");
    case 501:
      return ServiceError("not_implemented", "only a plain or chunked body is read");
    case 505:
      return ServiceError("http_version_not_supported", "only HTTP/1.0 and HTTP/1.1 are spoken");
  }
  TServiceError e = ServiceError("internal", "HTTP status " + std::to_string(status));
  e.Status = status;
  return e;
}

}  // namespace

TRefundService::TRefundService(TServiceConfig config, refreg::RefundRegister& store)
    : config_(std::move(config)),
      store_(store),
      desk_(store, config_.DeskId),
      requests_(store, platform::HostName()),
      queue_(config_.QueueCapacity) {
  // The guard is told the listen address so it can judge Host headers against it.
  config_.Guard.ListenAddress = config_.Listen.Address;
  // The machine's own name reaches it as well (https://till-1:8715 on the shop's network).
  if (const std::string host = platform::HostName(); !host.empty())
    config_.Guard.Hosts.push_back(host);
}

TRefundService::~TRefundService() {
  // Stops the server and the queue before the members they call into are destroyed.
  Stop();
}

bool TRefundService::Bind(std::string& error) {
  net::THttpLimits limits;
  limits.MaxConnections = config_.Connections;
  net::THttpHandlers handlers;
  handlers.Screen = [this](const THttpRequest& head, THttpResponse& refusal) {
    return Screen(head, refusal);
  };
  handlers.Handle = [this](const THttpRequest& req, THttpResponse& res) { Route(req, res); };
  // The HTTP layer has already put its status in res; this turns that status into the same JSON as
  // every other error.
  handlers.Failure = [](THttpResponse& res) { SendError(res, TransportError(res.Status)); };
  handlers.Answered = [](const THttpRequest& req, const THttpResponse& res, double ms) {
    char took[32];
    std::snprintf(took, sizeof took, "%.1f ms", ms);
    // Only PostRefund sets X-Request-Id, so only refund posts are logged with a requestId.
    const std::string* id = res.Header("X-Request-Id");
    LogMessage("HTTP " + req.Method + " " + req.Path + " " + std::to_string(res.Status) + " " +
               took + (id ? " requestId=" + *id : ""));
  };
  server_ = std::make_unique<net::THttpServer>(limits, std::move(handlers));
  const TServeOptions& listen = config_.Listen;
  // TLS is set up before listening, so a bad certificate stops Bind before any port is opened.
  if (!listen.TlsCert.empty() && !server_->UseTls(listen.TlsCert, listen.TlsKey, error)) {
    error = "the TLS certificate " + listen.TlsCert + " or its key " + listen.TlsKey +
            " cannot be used: " + error;
    return false;
  }
  // Called before Listen, so it is finished before any request can reach requests_.
  requests_.ReleaseLeftRunning();
  if (!server_->Listen(listen.Address, listen.Port, error)) {
    error = "cannot listen on " + listen.Address + ":" + std::to_string(listen.Port) + " (" +
            error + ")";
    return false;
  }
  // Read back from the server, because port 0 asks for any free one.
  port_ = server_->Port();
  return true;
}

bool TRefundService::Serve() {
  if (server_) server_->Serve();
  // False when Bind never created a server.
  return server_ != nullptr;
}

void TRefundService::Stop() {
  // Set first, so the refusals that follow from the queue stopping are worded as shutting_down.
  stopping_ = true;
  // The server drops every client that is not waiting for an answer at once; then the requests
  // waiting for the device answer 503, and the running refund finishes and answers.
  if (server_) server_->Stop();
  queue_.Stop();
}

bool TRefundService::Screen(const THttpRequest& head, THttpResponse& refusal) {
  // The guard is checked first; the token is checked only when one is configured and the guard let
  // the request through.
  std::optional<TServiceError> refused = GuardRequest(config_.Guard, GuardedOf(head));
  if (!refused && !config_.Token.empty() &&
      !BearerMatches(ValueOf(head, "Authorization"), config_.Token)) {
    refusal.Set("WWW-Authenticate", "Bearer");
    refused = ServiceError("unauthorized", "a valid Authorization: Bearer token is required");
  }
  // The body of a refused request is never read: the server closes the connection with the
  // answer, so that what is left of it cannot be taken for a request of its own.
  if (refused) SendError(refusal, *refused);
  // True means refused; the answer is already in refusal.
  return refused.has_value();
}

void TRefundService::Route(const THttpRequest& req, THttpResponse& res) {
  // Only a trusted Origin is echoed; Vary tells caches that the answer depends on it.
  if (const std::string* origin = req.Header("Origin");
      origin && !origin->empty() && IsTrustedOrigin(config_.Guard, *origin)) {
    res.Set("Access-Control-Allow-Origin", *origin);
    res.Set("Vary", "Origin");
  }
  const std::string& path = req.Path;
  const bool get = req.Method == "GET";
  if (path == "/v1/health") return get ? GetHealth(res) : NotAllowed(res, "GET");
  if (path == "/v1/refunds") {
    if (get) return GetRefunds(req, res);
    return req.Method == "POST" ? PostRefund(req, res) : NotAllowed(res, "GET, POST");
  }
  // Matches "/v1/receipts/42" with "42" as the number; "/v1/receipts/" and "/v1/receipts/42/x"
  // fall through to not_found.
  if (path.size() > kReceipts.size() && path.compare(0, kReceipts.size(), kReceipts) == 0 &&
      path.find('/', kReceipts.size()) == std::string::npos)
    return get ? GetReceipt(path.substr(kReceipts.size()), res) : NotAllowed(res, "GET");
  SendError(res, ServiceError("not_found", "no such resource"));
}

bool TRefundService::OnDevice(const std::function<void()>& work, TServiceError& refusal) {
  // The job shares the promise, and the caller blocks on the future until the job has either run
  // its work or been declined, so the reference to work stays valid.
  auto done = std::make_shared<std::promise<bool>>();
  std::future<bool> ran = done->get_future();
  const bool taken = queue_.TrySubmit([&work, done](bool run) {
    if (run) work();
    done->set_value(run);
  });
  // When the queue refuses the job, ran.get() is never called, so nothing waits on a promise that
  // no job holds.
  if (taken && ran.get()) return true;
  refusal = stopping_ ? ServiceError("shutting_down", "the service is stopping")
                      : ServiceError("printer_busy", "the device queue is full");
  return false;
}

void TRefundService::GetReceipt(const std::string& text, THttpResponse& res) {
  // Text that is not plain digits gives 0 and is refused, for example "abc" or "-3";
  // RecieptNumberOf takes cp1251 text.
  const int number = IsPlainNumber(text) ? RecieptNumberOf(platform::Utf8ToCp1251(text)) : 0;
  if (number <= 0)
    return SendError(res, ServiceError("invalid_receipt_number", "not a receipt number: " + text));
  // Starts as an error so the variant holds a value before the job fills it.
  std::variant<TReceiptLookup, TServiceError> found = TServiceError{};
  TServiceError refusal;
  if (!OnDevice([&] { found = desk_.Lookup(number); }, refusal)) return SendError(res, refusal);
  if (const auto* error = std::get_if<TServiceError>(&found)) return SendError(res, *error);
  Send(res, {200, ReceiptJson(number, std::get<TReceiptLookup>(found)), 0});
}

std::optional<refreg::RefundAttempt> TRefundService::ClosedSince(int32_t recieptNo,
                                                                 int64_t attemptId) {
  // An attempt Id of 0 or less means there was no earlier attempt to look for.
  if (attemptId <= 0) return std::nullopt;
  for (const refreg::RefundAttempt& a : store_.History(recieptNo))
    if (a.Id == attemptId && a.State == refreg::AttemptState::Closed) return a;
  return std::nullopt;
}

TRunAnswer TRefundService::RunRefund(const TRefundRequestBody& request, int64_t previousAttempt) {
  // A repeated request whose earlier attempt has closed is answered 201 from the register, without
  // using the device.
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
  // No refund and no error still gets an answer, with the code internal.
  const TServiceError error =
      outcome.Error ? *outcome.Error : ServiceError("internal", "the refund ended without result");
  // The flag is the opposite of Retryable, so only retryable errors leave it false.
  return {{error.Status, ErrorJson(error), error.RetryAfterSeconds},
          !error.Retryable,
          outcome.AttemptId};
}

void TRefundService::PostRefund(const THttpRequest& req, THttpResponse& res) {
  auto decoded = DecodeRefundRequest(req.Body);
  if (const auto* error = std::get_if<TServiceError>(&decoded)) return SendError(res, *error);
  const TRefundRequestBody& request = std::get<TRefundRequestBody>(decoded);
  // Set before Handle, so every answer to a decoded request, and its log line, carries the
  // request's id.
  res.Set("X-Request-Id", request.RequestId);
  Send(res,
       requests_.Handle(request, [&](int64_t previous) { return RunRefund(request, previous); }));
}

void TRefundService::GetRefunds(const THttpRequest& req, THttpResponse& res) {
  const auto params = net::QueryParams(req.Query);
  if (!params)
    return SendError(res, ServiceError("bad_request", "a malformed query: " + req.Query));
  std::optional<int32_t> number;
  // Only receipt is accepted; when it is repeated the last one wins, so "receipt=1&receipt=2" asks
  // for 2.
  for (const auto& [name, value] : *params) {
    if (name != "receipt")
      return SendError(res, ServiceError("unknown_field", "unknown parameter " + name, name));
    const int n = IsPlainNumber(value) ? RecieptNumberOf(platform::Utf8ToCp1251(value)) : 0;
    if (n <= 0)
      return SendError(res,
                       ServiceError("invalid_receipt_number", "not a receipt number: " + value));
    number = n;
  }
  try {
    // Without the parameter, number stays empty and is passed on to History as it is.
    Send(res, {200, HistoryJson(number, store_.History(number)), 0});
  } catch (const std::exception& e) {
    SendError(res,
              CoreFailure(TFailureKind::RegisterUnavailable, msgRegisterUnavailable, e.what()));
  }
}

void TRefundService::GetHealth(THttpResponse& res) {
  std::optional<TPrinterIdentity> printer;
  std::string state = "busy";
  // A refund on the device is not waited for: the printer is then busy, not unreachable, and
  // named as it last answered (a health call just before may still be ending on the device).
  TServiceError refusal;
  // While other device work is waiting, the health call does not join the queue; it answers busy
  // with the identity from the last successful probe.
  if (queue_.Pending() == 0 && OnDevice([&] { printer = desk_.Identify(); }, refusal)) {
    state = printer ? "ready" : "unreachable";
    std::lock_guard lock(printerMutex_);
    // lastPrinter_ is only read and written under printerMutex_.
    lastPrinter_ = printer;
  } else {
    std::lock_guard lock(printerMutex_);
    printer = lastPrinter_;
  }
  Send(res, {200, HealthJson(config_.Version, ComPortName, printer, state, store_.Describe()), 0});
}
