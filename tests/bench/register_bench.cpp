// The register work of one refund: Begin, then opened, paid, paid (second payment) and closed,
// each committed to disk before the call returns (write-ahead log, full sync). Prints the median
// and the worst of 1,000 refunds in microseconds, on a file in /tmp (or in the folder given as
// the first argument) and, for the cost of the syncs, in memory.
//
//   register_bench [FOLDER]

#include <sys/vfs.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "register/SqliteRegister.h"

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

void Measure(const std::string& path, const std::string& label) {
  auto reg = refreg::OpenSqliteRegister(path);
  std::vector<double> us;
  us.reserve(kRefunds);
  for (int i = 1; i <= kRefunds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    OneRefund(*reg, i);
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    us.push_back(took.count());
  }
  std::sort(us.begin(), us.end());
  std::printf("%-40s median %9.1f us   worst %9.1f us   (%d refunds, 5 commits each)\n",
              label.c_str(), us[us.size() / 2], us.back(), kRefunds);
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
            "file in " + folder + (tmpfs ? " (tmpfs: syncs cost nothing)" : ""));
    Measure(":memory:", "in memory");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "register_bench: %s\n", e.what());
    status = 1;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return status;
}
