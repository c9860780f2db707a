/*
 * Measures a running HTTP service from the client side with THttpTestClient. It times requests
 * over one reused connection and over a new connection per request, then health answers while 200
 * other connections sit idle. It then tracks this process's memory while floods of headers or of a
 * chunked body are sent. Timings use the steady clock and are summed up as percentiles.
 * ServiceLoad runs these steps in that order and stops before the floods when a request that must
 * succeed fails.
 */
#include "ServiceLoad.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/HttpTestClient.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The values are taken by copy, so sorting leaves the caller's order alone. The index is p × size,
// capped at the last element: with 50 values, p 0.99 gives 49.5, truncated to 49, and p 1.0 gives
// 50, capped to 49, the worst value.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(p * values.size()))];
}

// VmRSS or VmHWM (the peak) of this process, in MB.
double MemoryMb(const char* field) {
  std::ifstream status("/proc/self/status");
  // A line that starts with the field holds a size in kB, so dividing by 1024 gives MB; the result
  // is 0 when the field is absent.
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0)
      return std::atof(line.c_str() + std::string(field).size()) / 1024;
  return 0;
}

// The status of the next answer, or 0 when none came.
int StatusOf(THttpTestClient& client) {
  const auto answer = client.Read();
  return answer ? answer->Status : 0;
}

const std::string kRead = "GET /v1/refunds?receipt=1006 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
const std::string kHealth = "GET /v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

void Report(const char* what, const std::vector<double>& ms, double totalMs) {
  // The rate is the request count over the whole loop's time: 1000 requests in 500 ms give 2000
  // req/s.
  std::printf("  %-44s %8.0f req/s  p50 %.3f ms  p99 %.3f ms\n", what, ms.size() * 1000.0 / totalMs,
              Percentile(ms, 0.5), Percentile(ms, 0.99));
}

bool Throughput(int port, int requests) {
  std::vector<double> kept, fresh;
  const auto keptStart = Clock::now();
  THttpTestClient one(port);
  for (int i = 0; i < requests; ++i) {
    const auto start = Clock::now();
    // Any failed send, or any answer other than 200, ends the run at once with false.
    if (!one.Send(kRead) || StatusOf(one) != 200) return false;
    kept.push_back(MsSince(start));
  }
  const double keptMs = MsSince(keptStart);
  const auto freshStart = Clock::now();
  for (int i = 0; i < requests; ++i) {
    const auto start = Clock::now();
    // A new client for each request, so each sample includes that request's connection setup.
    THttpTestClient each(port);
    if (!each.Send(kRead) || StatusOf(each) != 200) return false;
    fresh.push_back(MsSince(start));
  }
  std::printf("register reads (GET /v1/refunds?receipt=1006), %d each:\n", requests);
  Report("one kept-alive connection", kept, keptMs);
  Report("a new connection each", fresh, MsSince(freshStart));
  return true;
}

bool HealthAmongIdle(int port) {
  std::vector<std::unique_ptr<THttpTestClient>> idle;
  // These connections stay open and unused until the function returns.
  for (int i = 0; i < 200; ++i) idle.push_back(std::make_unique<THttpTestClient>(port));
  std::vector<double> ms;
  for (int i = 0; i < 50; ++i) {
    const auto start = Clock::now();
    THttpTestClient own(port);
    if (!own.Send(kHealth) || StatusOf(own) != 200) return false;
    ms.push_back(MsSince(start));
  }
  std::printf(
      "GET /v1/health with 200 idle connections open: p50 %.3f ms, p99 %.3f ms, "
      "worst %.3f ms\n",
      Percentile(ms, 0.5), Percentile(ms, 0.99), Percentile(ms, 1.0));
  return true;
}

// Sends `total` bytes made by `piece` after `head`, as fast as the service takes them, and
// reports the status it answered (0: none, the connection dropped).
int Flood(int port, const std::string& head, const std::string& piece, size_t total) {
  THttpTestClient flood(port);
  // The head's send result is not checked; a dropped connection shows up in the loop's sends or as
  // status 0.
  flood.Send(head);
  // Stops once total bytes have gone out, or at the first send that fails.
  for (size_t sent = 0; sent < total && flood.Send(piece); sent += piece.size()) {
  }
  return StatusOf(flood);
}

void Floods(int port) {
  std::printf("memory (MB) through the floods: before %.1f\n", MemoryMb("VmRSS:"));
  const std::string post =
      "POST /v1/refunds HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
  // Each piece is repeated until its total is reached: 50u << 20 is 50 MiB. The chunk piece
  // declares a hex size of 2000, which matches the 0x2000 'a' bytes that follow it.
  struct Case {
    const char* what;
    std::string head, piece;
    size_t total;
  } cases[] = {
      {"50 MB of small headers", "GET /v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n",
       "X-Flood: 0123456789\r\n", 50u << 20},
      {"20 MB of headers before any token", "GET /v1/refunds HTTP/1.1\r\n",
       "X-Flood: 0123456789abcdef0123456789abcdef\r\n", 20u << 20},
      {"a chunked body of 1 GB", post + "Transfer-Encoding: chunked\r\n\r\n",
       "2000\r\n" + std::string(0x2000, 'a') + "\r\n", 1u << 30},
  };
  for (const Case& c : cases) {
    const auto start = Clock::now();
    const int status = Flood(port, c.head, c.piece, c.total);
    // The peak (VmHWM) covers the whole life of the process, so from one flood to the next it can
    // only stay the same or grow.
    std::printf("  %-36s answered %d in %.0f ms; RSS %.1f, peak %.1f\n", c.what, status,
                MsSince(start), MemoryMb("VmRSS:"), MemoryMb("VmHWM:"));
  }
}

}  // namespace

bool ServiceLoad(int port, int requests) {
  if (!Throughput(port, requests) || !HealthAmongIdle(port)) return false;
  // The floods only print figures and never fail the run.
  Floods(port);
  return true;
}
