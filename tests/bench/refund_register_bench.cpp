// What the refund register costs a refund: a 200-article receipt searched and refunded with the
// command line's run ("refund N --reason R --yes") against the simulated device paced at 115200
// baud (journal and printer on one line), once with the register in memory and once in its
// SQLite file beside the executable, alternated for several rounds, each refund of a receipt
// number of its own. Prints the median wall time of each, their ratio less one ("register adds",
// the aim is under 2 %), and the time SQLite spent on the register's file (open, read, write,
// sync, lock), taken from a timing layer over SQLite's file system.
//
//   refund_register_bench [ROUNDS]     (default 5; the register file goes under $TMPDIR or /tmp)

#include <sys/vfs.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SqliteIoClock.h"
#include "app/cli/CommandLine.h"
#include "app/cli/CommandRun.h"
#include "base/FileLogger.h"
#include "common/TempDir.h"
#include "devsim/JournalReceipts.h"
#include "devsim/JournalSide.h"
#include "devsim/PrinterSim.h"
#include "devsim/SimDevice.h"
#include "platform/Cp1251.h"
#include "workstation/TempStreams.h"

namespace {

constexpr int kArticles = 200;
constexpr int kFirstReceipt = 3001;
constexpr const char* kPort = "COM12";
constexpr long kTmpfsMagic = 0x01021994;

std::string Money(int64_t cents) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(cents / 100),
                static_cast<long long>(cents % 100));
  return text;
}

// Article i: its price in cents and its quantity (every tenth is bought twice).
int64_t PriceCents(int i) {
  return 100 + i * 37 % 900;
}
int Quantity(int i) {
  return i % 10 == 0 ? 2 : 1;
}

// One receipt of kArticles articles paid in cash, dated 2026 (no leva conversion): the display
// text as the operator sees it and the data text in the receipt parser's format.
std::string ReceiptText(int no) {
  const std::string unp =
      "DT000001-0001-" + std::string(7 - std::to_string(no).size(), '0') + std::to_string(no);
  std::string display = "@receipt " + std::to_string(no) + "\n@display\n";
  display += "         ДЕМО МАГАЗИН ЕООД\n------------------------------------\n";
  std::string data = "@data\nr_fiscal,2026-03-02T12:00:00," + std::to_string(no) + "\n";
  data += "header,1,1,Иван Петров@" + unp + "\n";
  int64_t total = 0;
  for (int i = 1; i <= kArticles; ++i) {
    const std::string name = "Артикул " + std::to_string(1000 + i).substr(1);
    const int64_t price = PriceCents(i);
    const int64_t sum = price * Quantity(i);
    total += sum;
    display += name + "\n  " + std::to_string(Quantity(i)) + ".000 x " + Money(price) +
               "                " + Money(sum) + " Б\n";
    data += "plu,1," + std::to_string(Quantity(i)) + ".000," + Money(price) + ",2," + name + "\n";
  }
  display += "------------------------------------\nОБЩА СУМА EUR                " + Money(total) +
             "\nВ БРОЙ                       " + Money(total) + "\nКАСОВ БОН № " +
             std::to_string(no) + "\nУНП " + unp + "\n            ФИСКАЛЕН БОН\n";
  data += "pt,0," + Money(total) + ",1.00000,EUR,0,0.00\n@end\n";
  return display + data;
}

std::string JournalText(int count) {
  std::string text =
      "@device TYPE=FP\n@device MOD=DEMO-FP1\n@device VER=1.00\n@device FDIN=DT000001\n"
      "@device FMIN=50123456\n";
  for (int no = kFirstReceipt; no < kFirstReceipt + count; ++no) text += ReceiptText(no);
  return text;
}

// The simulated device on a paced line: the journal of the bench's receipts and a printer with
// the demo's identity and enough cash in the drawer for every refund.
struct PacedDevice {
  TempDir ports;
  std::unique_ptr<devsim::SimDevice> device;
  std::shared_ptr<devsim::PrinterSim> printer = std::make_shared<devsim::PrinterSim>();

  bool Start(int receipts) {
    ::setenv("STORNO_PORTS", ports.Path().c_str(), 1);
    devsim::ReceiptJournal journal;
    std::string error;
    if (!devsim::LoadJournalText(JournalText(receipts), journal, &error)) {
      std::fprintf(stderr, "journal refused: %s\n", error.c_str());
      return false;
    }
    device = std::make_unique<devsim::SimDevice>(devsim::SimDevice::Options{true, 115200, 2});
    device->AddSide(std::make_shared<devsim::JournalSide>(std::move(journal)));
    printer->SetDiagnosticAnswer("DEMO-FP1,1.00 01JAN26 1200,0000,00000000,DT000001,50123456");
    printer->SetCurrencyMode(3);
    printer->SetCash(0, 100000000);
    device->AddSide(printer);
    return device->MapPort(kPort, ports.Path());
  }
};

// A workstation folder: the executable's name, its settings and, on disk, its register.
struct Desk {
  TempDir dir;
  std::string exePath = dir.File("storno");
  Desk() {
    TempDir::Write(exePath, "");
    TempDir::Write(dir.File("storno.ini"),
                   std::string("[COMMUNICATION]\r\nCOMPORT=") + kPort + "\r\n");
  }
  bool HasRegisterFile() const { return std::filesystem::exists(dir.File("storno-refunds.db")); }
};

struct Refund {
  bool ok = false;
  double wallMs = 0;
  bench::SqliteIoFigures io;
  uint64_t lineBytes = 0;
};

Refund RunRefund(Desk& desk, bool registerInMemory, int receiptNo, const devsim::SimDevice& dev) {
  const TParsedCommandLine parsed =
      ParseCommandLine({"refund", std::to_string(receiptNo), "--reason", "R", "--yes"});
  TStartOptions options;
  // Demo only keeps the register in memory here: the device is the bench's, not the demo's.
  options.Demo = registerInMemory;
  options.ExePath = desk.exePath;
  Streams streams;
  Refund r;
  const uint64_t bytesBefore = dev.BytesFromHost() + dev.BytesToHost();
  const bench::SqliteIoFigures ioBefore = bench::SqliteIoSoFar();
  const auto start = std::chrono::steady_clock::now();
  const int status =
      RunCommand(parsed.Line, options, streams.out.get(), streams.err.get(), nullptr);
  r.wallMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  r.io = bench::SqliteIoSoFar() - ioBefore;
  r.lineBytes = dev.BytesFromHost() + dev.BytesToHost() - bytesBefore;
  // The next desk's log goes to its own folder.
  ShutdownLogger();
  r.ok = status == 0;
  if (!r.ok)
    std::fprintf(stderr, "refund %d failed with status %d:\n%s\n", receiptNo, status,
                 Streams::Contents(streams.err.get()).c_str());
  return r;
}

void PrintRefund(const char* variant, int receiptNo, const Refund& r, double byteNs) {
  std::printf(
      "  %-10s receipt %d  %8.1f ms  (line time %7.1f ms)  register file I/O %6.2f ms"
      " in %4lld calls, %lld syncs %6.2f ms\n",
      variant, receiptNo, r.wallMs, static_cast<double>(r.lineBytes) * byteNs / 1e6,
      static_cast<double>(r.io.totalNs) / 1e6, static_cast<long long>(r.io.calls),
      static_cast<long long>(r.io.syncs), static_cast<double>(r.io.syncNs) / 1e6);
}

// Status 0 says each refund closed; the roll says the printer printed each one with every
// article.
bool PrintedWhole(const devsim::PrinterSim& printer, int refunds) {
  const std::vector<std::string> roll = printer.PaperRoll();
  const std::string article = platform::Cp("Артикул ");
  bool whole = roll.size() == static_cast<size_t>(refunds);
  for (const std::string& receipt : roll) {
    int articles = 0;
    for (size_t at = receipt.find(article); at != std::string::npos;
         at = receipt.find(article, at + 1))
      ++articles;
    whole = whole && articles == kArticles;
  }
  if (!whole) std::fprintf(stderr, "the printer's roll does not hold %d whole refunds\n", refunds);
  return whole;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PrintLoad(const char* when) {
  double load[3] = {0, 0, 0};
  if (::getloadavg(load, 3) == 3)
    std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
  // The register is the file beside the executable, not a configured server.
  ::unsetenv("STORNO_REGISTER_URL");
  if (!bench::InstallSqliteIoClock()) {
    std::fprintf(stderr, "no SQLite file system to time\n");
    return 1;
  }
  PacedDevice device;
  // One warm-up refund per variant, then two refunds per round.
  if (!device.Start(2 + 2 * rounds)) return 1;
  const double byteNs = device.device->ByteNs();
  Desk memoryDesk, fileDesk;
  struct statfs fs {};
  const bool tmpfs = ::statfs(fileDesk.dir.Path().c_str(), &fs) == 0 &&
                     static_cast<long>(fs.f_type) == kTmpfsMagic;
  std::printf(
      "refund of a %d-article receipt (search + refund, paced 115200 8N1), register file "
      "in %s%s\n",
      kArticles, fileDesk.dir.Path().c_str(), tmpfs ? " (tmpfs: syncs cost nothing)" : "");
  PrintLoad("at start");

  int receiptNo = kFirstReceipt;
  std::printf("warm-up (not counted):\n");
  for (const bool inMemory : {true, false}) {
    const int no = receiptNo++;
    const Refund r = RunRefund(inMemory ? memoryDesk : fileDesk, inMemory, no, *device.device);
    if (!r.ok) return 1;
    PrintRefund(inMemory ? "(a) memory" : "(b) file", no, r, byteNs);
  }
  if (memoryDesk.HasRegisterFile() || !fileDesk.HasRegisterFile()) {
    std::fprintf(stderr, "the register is not where each variant should keep it\n");
    return 1;
  }
  std::printf("(b)'s warm-up made the register file; the rounds below add to it.\n");

  std::vector<double> memoryMs, fileMs, fileIoMs, fileSyncMs;
  for (int round = 0; round < rounds; ++round) {
    std::printf("round %d:\n", round + 1);
    // Each round starts with the other variant, so a drift in the machine's load hits both.
    for (const bool inMemory : {round % 2 == 0, round % 2 != 0}) {
      const int no = receiptNo++;
      const Refund r = RunRefund(inMemory ? memoryDesk : fileDesk, inMemory, no, *device.device);
      if (!r.ok) return 1;
      PrintRefund(inMemory ? "(a) memory" : "(b) file", no, r, byteNs);
      (inMemory ? memoryMs : fileMs).push_back(r.wallMs);
      if (!inMemory) {
        fileIoMs.push_back(static_cast<double>(r.io.totalNs) / 1e6);
        fileSyncMs.push_back(static_cast<double>(r.io.syncNs) / 1e6);
      }
    }
  }
  PrintLoad("at end");
  if (!PrintedWhole(*device.printer, 2 + 2 * rounds)) return 1;

  const double a = Median(memoryMs), b = Median(fileMs), io = Median(fileIoMs);
  std::printf("(a) register in memory: median %8.1f ms  (min %.1f, max %.1f, %d refunds)\n", a,
              *std::min_element(memoryMs.begin(), memoryMs.end()),
              *std::max_element(memoryMs.begin(), memoryMs.end()), rounds);
  std::printf("(b) register on disk:   median %8.1f ms  (min %.1f, max %.1f, %d refunds)\n", b,
              *std::min_element(fileMs.begin(), fileMs.end()),
              *std::max_element(fileMs.begin(), fileMs.end()), rounds);
  std::printf("register adds %.2f %% ((b)/(a) - 1; aim: under 2 %%)\n", (b / a - 1) * 100);
  std::printf(
      "register file I/O measured in SQLite: median %.2f ms a refund (syncs %.2f ms), "
      "%.2f %% of (a)\n",
      io, Median(fileSyncMs), io / a * 100);
  return 0;
}
