// The refund service's cost per request.
//
// 1. Against the simulated device paced at 115200 baud: GET /v1/receipts/N over HTTP beside the
//    journal search itself (open, unlock, both receipt requests with the pause between them) and
//    beside the desk's lookup (the search, the plan and the register's refunds of the receipt),
//    median of the runs and the ratio of the HTTP request to the search (limit 1.05).
// 2. With the device answered at once (unpaced, the protocol's pauses skipped): the median of
//    the same request over HTTP and of the desk's lookup alone, whose difference is what the
//    service itself adds (HTTP, JSON, the device queue's thread hop); and a register read over
//    HTTP (GET /v1/refunds?receipt=N), which touches no device at all.
//
// 3. The service under load (ServiceLoad.h), the device still answered at once.
//
// usage: service_bench [PACED_RUNS] [MEMORY_RUNS] [LOAD_REQUESTS]
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "ServiceLoad.h"
#include "app/demo/DemoJournal.h"
#include "app/service/ServiceRoutes.h"
#include "base/FileLogger.h"
#include "base/UConstUnit.h"
#include "common/TempDir.h"
#include "devsim/JournalReceipts.h"
#include "devsim/JournalSide.h"
#include "devsim/PrinterSim.h"
#include "devsim/SimDevice.h"
#include "journal/UTarvikDeviceKlUnit.h"
#include "register/SqliteRegister.h"
#include "workstation/SkippingClock.h"

namespace {

constexpr int kReceipt = 1006;

double Ms(const std::function<bool()>& work, bool& ok) {
  const auto start = std::chrono::steady_clock::now();
  ok = work() && ok;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

bool JournalSearch() {
  journal::TTarvikDeviceKl reader;
  reader.PortNumber = 42;
  const bool ok = reader.OpenDevice() && reader.ReadKlenReceipt(kReceipt);
  reader.CloseDevice();
  return ok;
}

struct Bench {
  TempDir dir;
  std::shared_ptr<devsim::JournalSide> journal;
  std::unique_ptr<devsim::SimDevice> device;
  std::unique_ptr<refreg::RefundRegister> store = refreg::OpenSqliteRegister(":memory:");
  std::unique_ptr<TRefundService> service;
  std::unique_ptr<TServiceDesk> desk;
  std::thread serving;
  std::unique_ptr<httplib::Client> client;

  bool Start() {
    std::filesystem::create_directory(dir.File("ports"));
    ::setenv("STORNO_PORTS", dir.File("ports").c_str(), 1);
    AppExePath = dir.File("storno");
    TempDir::Write(AppExePath, "");
    ComPortName = "COM42";
    devsim::ReceiptJournal receipts;
    if (!devsim::LoadJournalText(DemoJournalText(), receipts)) return false;
    devsim::SimDevice::Options options;
    options.paced = true;
    device = std::make_unique<devsim::SimDevice>(options);
    device->AddSide(std::make_shared<devsim::JournalSide>(std::move(receipts)));
    device->AddSide(std::make_shared<devsim::PrinterSim>());
    if (!device->MapPort("COM42", dir.File("ports"))) return false;
    TServiceConfig config;
    config.Listen.Port = 0;
    config.Version = "bench";
    service = std::make_unique<TRefundService>(config, *store);
    desk = std::make_unique<TServiceDesk>(*store, "bench");
    std::string error;
    if (!service->Bind(error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return false;
    }
    serving = std::thread([this] { service->Serve(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", service->Port());
    client->set_read_timeout(60);
    return true;
  }
  ~Bench() {
    if (service) service->Stop();
    if (serving.joinable()) serving.join();
  }

  bool Get(const std::string& path) {
    const auto result = client->Get(path);
    return result && result->status == 200;
  }
  bool Lookup() { return std::holds_alternative<TReceiptLookup>(desk->Lookup(kReceipt)); }
};

bool Paced(Bench& bench, int runs) {
  const std::string path = "/v1/receipts/" + std::to_string(kReceipt);
  std::vector<double> search, lookup, http;
  bool ok = true;
  std::printf("paced at 115200 baud, receipt %d:\nrun  search_ms  lookup_ms  http_ms\n", kReceipt);
  for (int run = 1; run <= runs; ++run) {
    search.push_back(Ms(JournalSearch, ok));
    lookup.push_back(Ms([&] { return bench.Lookup(); }, ok));
    http.push_back(Ms([&] { return bench.Get(path); }, ok));
    std::printf("%3d  %9.1f  %9.1f  %7.1f\n", run, search.back(), lookup.back(), http.back());
  }
  if (!ok) return false;
  const double ratio = Median(http) / Median(search);
  std::printf("median: search %.1f ms, lookup %.1f ms, GET %s %.1f ms\n", Median(search),
              Median(lookup), path.c_str(), Median(http));
  std::printf("GET over the search itself: %.4f (%+.2f %%; limit 1.05)\n", ratio,
              (ratio - 1) * 100);
  return true;
}

bool FromMemory(Bench& bench, int runs) {
  SkippingClock clock;
  platform::ScopedClock scoped(clock);
  bench.device->SetPaced(false);
  const std::string path = "/v1/receipts/" + std::to_string(kReceipt);
  const std::string history = "/v1/refunds?receipt=" + std::to_string(kReceipt);
  std::vector<double> lookup, http, reads;
  bool ok = true;
  for (int run = 0; run < runs && ok; ++run) {
    lookup.push_back(Ms([&] { return bench.Lookup(); }, ok));
    http.push_back(Ms([&] { return bench.Get(path); }, ok));
    reads.push_back(Ms([&] { return bench.Get(history); }, ok));
  }
  if (!ok) return false;
  std::printf("device answered at once (%d runs, medians):\n", runs);
  std::printf("  desk lookup %.3f ms, GET %s %.3f ms: the service adds %.3f ms a request\n",
              Median(lookup), path.c_str(), Median(http), Median(http) - Median(lookup));
  std::printf("  GET %s (register only, no device) %.3f ms\n", history.c_str(), Median(reads));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int pacedRuns = argc > 1 ? std::atoi(argv[1]) : 5;
  const int memoryRuns = argc > 2 ? std::atoi(argv[2]) : 200;
  const int loadRequests = argc > 3 ? std::atoi(argv[3]) : 2000;
  // The log goes to the bench's temporary folder, not beside the bench.
  Bench bench;
  if (!bench.Start()) return 1;
  bool ok = Paced(bench, pacedRuns) && FromMemory(bench, memoryRuns);
  if (ok) {
    SkippingClock clock;
    platform::ScopedClock scoped(clock);
    ok = ServiceLoad(bench.service->Port(), loadRequests);
  }
  ShutdownLogger();
  if (!ok) std::fprintf(stderr, "a request failed\n");
  return ok ? 0 : 1;
}
