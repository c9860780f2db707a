// The register work of one refund: Begin, then opened, paid, paid (second payment) and closed,
// each committed before the call returns. Prints the median and the worst of 1,000 refunds in
// microseconds for each store: SQLite on a file in /tmp (or in the folder given as the first
// argument; write-ahead log, full sync) and, for the cost of the syncs, in memory; and the
// PostgreSQL server named by STORNO_TEST_PG_URL, in a schema of its own that is dropped at the end
// (scripts/with-postgres.sh starts a throwaway server and sets the variable).
//
//   register_bench [FOLDER]
//   scripts/with-postgres.sh build/tests/bench/register_bench

#include <libpq-fe.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "register/OpenRegister.h"

namespace {

constexpr int kRefunds = 1000;
constexpr long kTmpfsMagic = 0x01021994;

refreg::RefundAttempt NewAttempt(int32_t receiptNo) {
  refreg::RefundAttempt a;
  a.PrinterFmin = "50123456";
  a.PrinterSerial = "DT000001";
  a.ReceiptFmin = "50123456";
  a.ReceiptNo = receiptNo;
  a.UniqueSaleNo = "DT000001-0001-" + std::to_string(receiptNo);
  a.ReceiptDate = "2026-01-15 10:20:30";
  a.ArticlesTotalCents = 1234;
  a.OsUser = "\xCA\xE0\xF1\xE8\xE5\xF0";
  a.ProgramVersion = "1.6.1.0";
  a.Host = "till-1";
  return a;
}

void OneRefund(refreg::RefundRegister& reg, int32_t receiptNo) {
  refreg::RefundAttempt a = NewAttempt(receiptNo);
  reg.Begin(a);
  a.State = refreg::AttemptState::Opened;
  a.OpenAllReceipt = receiptNo;
  a.OpenFiscReceipt = receiptNo;
  reg.Update(a);
  a.State = refreg::AttemptState::Paid;
  a.PaymentsSent = 1;
  a.PaidBackCents = 1000;
  reg.Update(a);
  a.PaymentsSent = 2;
  a.PaidBackCents = 1234;
  reg.Update(a);
  a.State = refreg::AttemptState::Closed;
  a.CloseAllReceipt = receiptNo + 1;
  a.CloseFiscReceipt = receiptNo + 1;
  reg.Update(a);
}

void Measure(const std::string& location, const std::string& label) {
  auto reg = refreg::OpenRefundRegister(location);
  std::vector<double> us;
  us.reserve(kRefunds);
  for (int i = 1; i <= kRefunds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    OneRefund(*reg, i);
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    us.push_back(took.count());
  }
  std::sort(us.begin(), us.end());
  std::printf("%-44s median %9.1f us   worst %9.1f us   (%d refunds, 5 commits each)\n",
              label.c_str(), us[us.size() / 2], us.back(), kRefunds);
}

// A schema of the bench's own on the server, dropped at the end.
class ServerSchema {
 public:
  explicit ServerSchema(const std::string& url)
      : url_(url), name_("register_bench_" + std::to_string(::getpid())) {
    Run("CREATE SCHEMA " + name_);
  }
  ~ServerSchema() {
    try {
      Run("DROP SCHEMA " + name_ + " CASCADE");
    } catch (const std::exception& e) {
      std::fprintf(stderr, "register_bench: %s\n", e.what());
    }
  }
  std::string Url() const {
    return url_ + (url_.find('?') == std::string::npos ? "?" : "&") +
           "options=-c%20search_path%3D" + name_;
  }

 private:
  void Run(const std::string& sql) const {
    std::unique_ptr<PGconn, void (*)(PGconn*)> conn(PQconnectdb(url_.c_str()), PQfinish);
    PQsetNoticeProcessor(
        conn.get(), [](void*, const char*) {}, nullptr);
    std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(conn.get(), sql.c_str()), PQclear);
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
      throw std::runtime_error(sql + ": " + PQerrorMessage(conn.get()));
    }
  }
  std::string url_, name_;
};

void MeasureServer() {
  const char* url = std::getenv("STORNO_TEST_PG_URL");
  if (url == nullptr || *url == '\0') {
    std::printf("%-44s skipped: STORNO_TEST_PG_URL is not set\n", "PostgreSQL");
    return;
  }
  ServerSchema schema(url);
  std::printf("PostgreSQL server: %s\n", refreg::RedactedLocation(url).c_str());
  Measure(schema.Url(), "PostgreSQL server (same machine)");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp";
  std::string dir = folder + "/register-bench-XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) {
    std::perror(folder.c_str());
    return 1;
  }
  struct statfs fs {};
  const bool tmpfs = ::statfs(dir.c_str(), &fs) == 0 && static_cast<long>(fs.f_type) == kTmpfsMagic;
  int status = 0;
  try {
    Measure(dir + "/storno-refunds.db",
            "SQLite file in " + folder + (tmpfs ? " (tmpfs: syncs cost nothing)" : ""));
    Measure(":memory:", "SQLite in memory");
    MeasureServer();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "register_bench: %s\n", e.what());
    status = 1;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return status;
}
