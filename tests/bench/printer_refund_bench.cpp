// Prints the time of a refund-sized printer sequence (status read, open refund receipt, 200
// articles, subtotal, payment, close) against the simulated printer, with the pure line time of
// all bytes sent and received at 115200 baud (8N1) and the ratio of the two. The driver's own
// waits and pauses are what the ratio measures; it should stay under 1.3 when paced.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/TempDir.h"
#include "devsim/PrinterSim.h"
#include "devsim/SimDevice.h"
#include "printer/RS232DeviceUnit.h"

namespace {

// Results of one refund run. ok stays false when connecting or any step fails, and the times are
// in milliseconds.
struct Figures {
  bool ok = false;
  double totalMs = 0;
  double lineMs = 0;
  uint64_t bytes = 0;
  // Counted by the OnCommandTime hook, once per call; slowestMs keeps the largest CommandDuration
  // seen.
  int exchanges = 0;
  int slowestMs = 0;
};

// Stops at the first step that fails, which leaves the reason in the device's LastErrorText.
bool RunRefund(printer::TRS32Device& dev) {
  printer::TDataBuffer status;
  if (!dev.ReadStatus(true, status)) return false;
  printer::TFiskParam p;
  p.OperName = "1";
  p.UniqueSellNo = "SM000001-0001-0000117";
  p.IsStorno = true;
  p.Strono_FMIN = p.Device_FMIN = "50123456";
  p.Strono_RecieptNum = 117;
  p.Strono_Reason = 'R';
  int32_t all = 0, fisc = 0;
  if (!dev.OpenStornoReceipt(p, all, fisc)) return false;
  double total = 0;
  for (int i = 1; i <= 200; ++i) {
    // Prices cycle through 17 values: i = 3 gives 1 + 3 × 0.35 = 2.05.
    double price = 1 + i % 17 * 0.35;
    total += price;
    if (!dev.SellItem("Article number " + std::to_string(i), "", '\xC2', price, 1, 0)) return false;
  }
  double subtotal = 0;
  printer::TVatSums vats{};
  if (!dev.Subtotal(true, false, false, subtotal, vats, 0)) return false;
  char code = 0;
  double change = 0;
  // Pays exactly the subtotal that the printer returned.
  if (!dev.Payment("", "", 'P', subtotal, code, change)) return false;
  return dev.CloseFiscalReceipt(all, fisc);
}

Figures Measure(bool paced) {
  TempDir ports;
  ::setenv("STORNO_PORTS", ports.Path().c_str(), 1);
  auto sim = std::make_shared<devsim::PrinterSim>();
  devsim::SimDevice device(devsim::SimDevice::Options{paced, 115200, 2});
  device.AddSide(sim);
  device.MapPort("COM52");
  printer::TRS32Device dev;
  dev.SetPortName("COM52");
  dev.SetBaudRate("115200");
  Figures f;
  if (!dev.Connect()) {
    std::fprintf(stderr, "connect failed: %s\n", dev.LastErrorText.c_str());
    return f;
  }
  // The hook is set only after Connect, so the exchanges made while connecting are not counted.
  dev.OnCommandTime = [&](const std::string&) {
    ++f.exchanges;
    if (dev.CommandDuration > f.slowestMs) f.slowestMs = dev.CommandDuration;
  };
  // Bytes are counted in both directions from this point, which leaves out those sent during
  // Connect.
  uint64_t before = device.BytesFromHost() + device.BytesToHost();
  auto start = std::chrono::steady_clock::now();
  f.ok = RunRefund(dev);
  auto end = std::chrono::steady_clock::now();
  if (!f.ok) std::fprintf(stderr, "refund failed: %s\n", dev.LastErrorText.c_str());
  f.bytes = device.BytesFromHost() + device.BytesToHost() - before;
  f.totalMs = std::chrono::duration<double, std::milli>(end - start).count();
  // Line time is bytes × nanoseconds per byte, divided by 1e6 to give milliseconds.
  f.lineMs = static_cast<double>(f.bytes) * device.ByteNs() / 1e6;
  dev.Disconnect();
  ::unsetenv("STORNO_PORTS");
  return f;
}

void Print(const char* name, const Figures& f) {
  std::printf(
      "%-8s %s  bytes %6llu  total %8.1f ms  line time %8.1f ms  ratio %.3f  (%d exchanges, "
      "slowest %d ms)\n",
      name, f.ok ? "ok    " : "FAILED", static_cast<unsigned long long>(f.bytes), f.totalMs,
      f.lineMs, f.lineMs > 0 ? f.totalMs / f.lineMs : 0, f.exchanges, f.slowestMs);
}

}  // namespace

int main() {
  std::printf(
      "refund sequence: status, open, 200 articles, subtotal, payment, close (115200 8N1)\n");
  Figures paced = Measure(true);
  Print("paced", paced);
  // Only the paced run decides the exit status.
  Print("unpaced", Measure(false));
  return paced.ok ? 0 : 1;
}
