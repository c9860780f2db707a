// storno-devsim: serves one simulated fiscal device on a new pseudo-terminal, linked as comN in
// the port directory, until interrupted.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "devsim/JournalReceipts.h"
#include "devsim/JournalSide.h"
#include "devsim/PrinterSim.h"
#include "devsim/SimDevice.h"
#include "platform/Cp1251.h"

namespace {

// volatile sig_atomic_t, so the handler may set it and the main loop sees the change.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
  g_stop = 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: storno-devsim [--journal FILE] [--port COMn] [--ports-dir DIR] [--paced]\n"
               "                    [--rounding half-even|half-away] [--log-requests FILE]\n"
               "                    [--lose-answer CMD]\n"
               "  --journal FILE   receipts and identity to serve (format: docs/devsim.md)\n"
               "  --port COMn      the name to link (default: the first free one)\n"
               "  --ports-dir DIR  the port directory (default: $STORNO_PORTS, else where storno\n"
               "                   looks: ~/.config/storno/ports installed, ports/ beside it)\n"
               "  --paced          deliver bytes at the line rate of 115200 baud\n"
               "  --rounding R     how the printer rounds half a cent: half-away (from zero,\n"
               "                   the default) or half-even\n"
               "  --log-requests FILE  appends every request received to FILE, one a line:\n"
               "                   \"printer CMD DATA\" (CMD in hex, no sequence number) or\n"
               "                   \"journal LINE [UPLOAD]\", each side's in the order received\n"
               "  --lose-answer CMD  the printer runs the next command CMD (hex) but its answer\n"
               "                   is lost, and it answers nothing until the host has closed the\n"
               "                   line and opened it again\n");
  // 64 is the usage-error status of sysexits.h.
  return 64;
}

// Request text for the log: cp1251 shown as UTF-8, control bytes and the backslash as \xNN, so
// that one request stays on one line.
std::string Printable(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    // A tab becomes "\x09" and a backslash "\x5C", so a literal backslash cannot be mistaken for
    // an escape; the escapes are ASCII and pass the cp1251 conversion unchanged.
    if (c < 0x20 || c == 0x7f || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    } else {
      text += static_cast<char>(c);
    }
  }
  return platform::Cp1251ToUtf8(text);
}

// Writes the requests the sides received since the last call.
class RequestLog {
 public:
  explicit RequestLog(const std::string& path) : out_(path, std::ios::app) {}
  bool Ok() const { return static_cast<bool>(out_); }

  // printed_ and journaled_ count the entries already written, so each call appends only new ones;
  // printer commands and data pair by index, up to the shorter list.
  void Update(const devsim::PrinterSim& printer, const devsim::JournalSide& journal) {
    const std::vector<uint8_t> commands = printer.Commands();
    const std::vector<std::string> data = printer.Requests();
    for (; printed_ < commands.size() && printed_ < data.size(); ++printed_) {
      char cmd[8];
      std::snprintf(cmd, sizeof cmd, "%02X", commands[printed_]);
      out_ << "printer " << cmd << ' ' << Printable(data[printed_]) << '\n';
    }
    const std::vector<devsim::JournalCommand> lines = journal.Commands();
    for (; journaled_ < lines.size(); ++journaled_) {
      out_ << "journal " << Printable(lines[journaled_].line);
      if (!lines[journaled_].upload.empty()) out_ << ' ' << Printable(lines[journaled_].upload);
      out_ << '\n';
    }
    // Flushed on each call so the file is current while the simulator runs.
    out_.flush();
  }

 private:
  std::ofstream out_;
  size_t printed_ = 0;
  size_t journaled_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::string journalPath, port, dir, logPath;
  int loseAnswer = -1;
  devsim::SimDevice::Options options;
  devsim::Rounding rounding = devsim::Rounding::HalfAwayFromZero;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An option that takes a value needs a following argument; without one it falls through to
    // Usage.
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
    } else if (arg == "--log-requests" && hasValue) {
      logPath = argv[++i];
    } else if (arg == "--lose-answer" && hasValue) {
      char* end = nullptr;
      // Base 16 accepts "2C" and "0x2C"; the whole argument must parse and lie in 0..0xff.
      const long cmd = std::strtol(argv[++i], &end, 16);
      if (end == argv[i] || *end != '\0' || cmd < 0 || cmd > 0xff) return Usage();
      loseAnswer = static_cast<int>(cmd);
    } else if (arg == "--paced") {
      options.paced = true;
    } else {
      return Usage();
    }
  }

  devsim::ReceiptJournal journal;
  std::string error;
  // Without --journal the journal stays empty and zero receipts are reported.
  if (!journalPath.empty() && !devsim::LoadJournalFile(journalPath, journal, &error)) {
    std::fprintf(stderr, "storno-devsim: %s: %s\n", journalPath.c_str(), error.c_str());
    return 1;
  }
  // Counted before the journal is moved into its side.
  size_t receipts = journal.receipts.size();

  std::unique_ptr<devsim::SimDevice> device;
  // The constructor throws when the pseudo-terminal or the wake pipe cannot be made.
  try {
    device = std::make_unique<devsim::SimDevice>(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "storno-devsim: %s\n", e.what());
    return 1;
  }
  // The sides join after the device thread has started, which AddSide allows.
  auto printer = std::make_shared<devsim::PrinterSim>();
  printer->SetRounding(rounding);
  device->AddSide(printer);
  auto journalSide = std::make_shared<devsim::JournalSide>(std::move(journal));
  device->AddSide(journalSide);
  std::unique_ptr<RequestLog> log;
  if (!logPath.empty()) {
    log = std::make_unique<RequestLog>(logPath);
    if (!log->Ok()) {
      std::fprintf(stderr, "storno-devsim: cannot write %s\n", logPath.c_str());
      return 1;
    }
  }
  if (loseAnswer >= 0) {
    // The host line is watched before the fault is armed, so the close and reopen that end the
    // silence can be seen.
    printer->WatchHostLine(device->SlavePath());
    printer->InjectFaultAt(devsim::PrinterFault::kAnswerLost, static_cast<uint8_t>(loseAnswer), 1);
  }
  // With no --port the first free name from COM1 on is linked.
  bool mapped = port.empty() ? !device->MapFreePort(dir).empty() : device->MapPort(port, dir);
  if (!mapped) {
    std::fprintf(stderr, "storno-devsim: cannot link %s in %s\n",
                 port.empty() ? "a free COM name" : port.c_str(),
                 devsim::PortDirectory(dir).c_str());
    return 1;
  }

  // A hang-up ends the simulator the same way as an interrupt.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGHUP, OnSignal);
  std::printf("storno-devsim: %s -> %s (%zu receipts)%s; Ctrl+C ends\n",
              device->MappedPortName().c_str(), device->SlavePath().c_str(), receipts,
              options.paced ? ", paced at 115200 baud" : "");
  std::fflush(stdout);
  // The paper roll: every receipt the printer prints, shown as it comes out.
  size_t printed = 0;
  // Polls every 100 ms, printing only roll entries not yet shown, converted from cp1251.
  while (!g_stop) {
    ::usleep(100000);
    if (log) log->Update(*printer, *journalSide);
    std::vector<std::string> roll = printer->PaperRoll();
    for (; printed < roll.size(); ++printed)
      std::printf("----- printed -----\n%s\n-------------------\n",
                  platform::Cp1251ToUtf8(roll[printed]).c_str());
    std::fflush(stdout);
  }
  // One last update catches requests that arrived after the final poll.
  if (log) log->Update(*printer, *journalSide);
  std::printf("storno-devsim: stopped, %s unlinked\n", device->MappedPortName().c_str());
  return 0;  // the device's destructor removes the link
}
