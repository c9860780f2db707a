// Runs the whole receipt search dialogue (open, unlock, pings, info, both SKLEN requests for a
// 300-line receipt) against the simulated device paced at 115200 baud, and prints how its time
// splits into the waits the protocol prescribes, the line time of its bytes, and the rest.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "devsim/JournalSide.h"
#include "devsim/SimDevice.h"
#include "journal/UTarvikDeviceKlUnit.h"
#include "platform/Clock.h"

namespace {

std::string Receipt(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%03d ARTICLE %-14d 1.000 x 2.50 = 2.50 B\r\n", i, i * 7);
    text += line;
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  std::string dir = (std::filesystem::temp_directory_path() / "storno-bench-XXXXXX").string();
  if (!::mkdtemp(dir.data())) return 1;

  devsim::SimDevice::Options options;
  options.paced = true;
  devsim::SimDevice device(options);
  auto side = std::make_shared<devsim::JournalSide>();
  std::string text = Receipt(300);
  side->AddReceipt(125, text, "=\r\n" + text);
  side->SetInfo("MOD", "BENCH");
  side->SetInfo("FMIN", "02000001");
  device.AddSide(side);
  if (!device.MapPort("COM42", dir)) return 1;
  ::setenv("STORNO_PORTS", dir.c_str(), 1);

  const double pauseMs = 1000;  // the pause between the two receipt requests
  double worst = 0;
  std::printf("run  total_ms  mandated_ms  line_ms  bytes   ratio\n");
  for (int run = 1; run <= runs; ++run) {
    uint64_t bytesBefore = device.BytesFromHost() + device.BytesToHost();
    int64_t start = platform::SteadyClock().NowMs();
    journal::TTarvikDeviceKl reader;
    reader.PortNumber = 42;
    bool ok = reader.OpenDevice() && reader.ReadKlenReceipt(125);
    reader.CloseDevice();
    double total = static_cast<double>(platform::SteadyClock().NowMs() - start);
    if (!ok || reader.ReceiptData != text) {
      std::fprintf(stderr, "search failed: %s\n", reader.LastErrorText.c_str());
      return 1;
    }
    uint64_t bytes = device.BytesFromHost() + device.BytesToHost() - bytesBefore;
    double lineMs = static_cast<double>(bytes) * device.ByteNs() / 1e6;
    double ratio = total / (pauseMs + lineMs);
    worst = std::max(worst, ratio);
    std::printf("%3d  %8.0f  %11.0f  %7.1f  %6llu  %.3f\n", run, total, pauseMs, lineMs,
                static_cast<unsigned long long>(bytes), ratio);
  }
  std::printf("worst ratio %.3f (must stay under 1.1)\n", worst);
  std::filesystem::remove_all(dir);
  return worst < 1.1 ? 0 : 2;
}
