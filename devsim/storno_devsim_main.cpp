// storno-devsim: serves one simulated fiscal device on a new pseudo-terminal, linked as comN in
// the port directory, until interrupted.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devsim/JournalReceipts.h"
#include "devsim/JournalSide.h"
#include "devsim/PrinterSim.h"
#include "devsim/SimDevice.h"
#include "platform/Cp1251.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
  g_stop = 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: storno-devsim [--journal FILE] [--port COMn] [--ports-dir DIR] [--paced]\n"
               "                    [--rounding half-even|half-away]\n"
               "  --journal FILE   receipts and identity to serve (format: docs/devsim.md)\n"
               "  --port COMn      the name to link (default: the first free one)\n"
               "  --ports-dir DIR  the port directory (default: $STORNO_PORTS, else where storno\n"
               "                   looks: ~/.config/storno/ports installed, ports/ beside it)\n"
               "  --paced          deliver bytes at the line rate of 115200 baud\n"
               "  --rounding R     how the printer rounds half a cent: half-away (from zero,\n"
               "                   the default) or half-even\n");
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  std::string journalPath, port, dir;
  devsim::SimDevice::Options options;
  devsim::Rounding rounding = devsim::Rounding::HalfAwayFromZero;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--journal" && hasValue) {
      journalPath = argv[++i];
    } else if (arg == "--port" && hasValue) {
      port = argv[++i];
    } else if (arg == "--ports-dir" && hasValue) {
      dir = argv[++i];
    } else if (arg == "--rounding" && hasValue) {
      const std::string mode = argv[++i];
      if (mode != "half-even" && mode != "half-away") return Usage();
      rounding =
          mode == "half-even" ? devsim::Rounding::HalfEven : devsim::Rounding::HalfAwayFromZero;
    } else if (arg == "--paced") {
      options.paced = true;
    } else {
      return Usage();
    }
  }

  devsim::ReceiptJournal journal;
  std::string error;
  if (!journalPath.empty() && !devsim::LoadJournalFile(journalPath, journal, &error)) {
    std::fprintf(stderr, "storno-devsim: %s: %s\n", journalPath.c_str(), error.c_str());
    return 1;
  }
  size_t receipts = journal.receipts.size();

  std::unique_ptr<devsim::SimDevice> device;
  try {
    device = std::make_unique<devsim::SimDevice>(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "storno-devsim: %s\n", e.what());
    return 1;
  }
  auto printer = std::make_shared<devsim::PrinterSim>();
  printer->SetRounding(rounding);
  device->AddSide(printer);
  device->AddSide(std::make_shared<devsim::JournalSide>(std::move(journal)));
  bool mapped = port.empty() ? !device->MapFreePort(dir).empty() : device->MapPort(port, dir);
  if (!mapped) {
    std::fprintf(stderr, "storno-devsim: cannot link %s in %s\n",
                 port.empty() ? "a free COM name" : port.c_str(),
                 devsim::PortDirectory(dir).c_str());
    return 1;
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGHUP, OnSignal);
  std::printf("storno-devsim: %s -> %s (%zu receipts)%s; Ctrl+C ends\n",
              device->MappedPortName().c_str(), device->SlavePath().c_str(), receipts,
              options.paced ? ", paced at 115200 baud" : "");
  std::fflush(stdout);
  // The paper roll: every receipt the printer prints, shown as it comes out.
  size_t printed = 0;
  while (!g_stop) {
    ::usleep(100000);
    std::vector<std::string> roll = printer->PaperRoll();
    for (; printed < roll.size(); ++printed)
      std::printf("----- printed -----\n%s\n-------------------\n",
                  platform::Cp1251ToUtf8(roll[printed]).c_str());
    std::fflush(stdout);
  }
  std::printf("storno-devsim: stopped, %s unlinked\n", device->MappedPortName().c_str());
  return 0;  // the device's destructor removes the link
}
