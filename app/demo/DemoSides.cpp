/*
 * Builds the demo's simulated device from the built-in journal text, picks a COM number that no
 * port of this machine uses, and turns what the simulated printer printed into one text.
 * MakeDemoSides must succeed before its sides are handed to a line, and PaperRollText reads that
 * printer afterwards.
 */
#include "app/demo/DemoSides.h"

#include <algorithm>
#include <vector>

#include "app/demo/DemoJournal.h"
#include "devsim/JournalReceipts.h"
#include "serial/EnumPorts.h"

bool MakeDemoSides(TDemoSides& sides, std::string& error) {
  devsim::ReceiptJournal journal;
  // When the journal text does not load, `sides` is left untouched and `error` holds the loader's
  // reason.
  if (!devsim::LoadJournalText(DemoJournalText(), journal, &error)) return false;
  sides.Journal = std::make_shared<devsim::JournalSide>(std::move(journal));
  sides.Printer = std::make_shared<devsim::PrinterSim>();
  sides.Printer->SetDiagnosticAnswer("DEMO-FP1,1.00 01JAN26 1200,0000,00000000,DT000001,50123456");
  sides.Printer->SetCurrencyMode(3);
  sides.Printer->SetCash(0, 500000);  // 5000.00 in the drawer: every demo refund fits
  return true;
}

int FirstFreeComNumber() {
  std::vector<std::string> present;
  try {
    ListSerialPorts(&present);
  } catch (...) {
    // Without the list the demo takes COM1 as if none were present.
  }
  // Example: with COM1 and COM3 present, 1 is taken and 2 is returned; with COM1 to COM255 all
  // present, the loop ends and 255 is returned anyway.
  for (int n = 1; n < 256; ++n)
    if (std::find(present.begin(), present.end(), "COM" + std::to_string(n)) == present.end())
      return n;
  return 255;
}

std::string PaperRollText(const devsim::PrinterSim& printer) {
  std::string roll;
  for (const std::string& receipt : printer.PaperRoll()) {
    // Each '\n' becomes '\r', and receipts are joined by "\r\r": "A\nB" then "C" gives
    // "A\rB\r\rC".
    if (!roll.empty()) roll += "\r\r";
    for (char c : receipt) roll += c == '\n' ? '\r' : c;
  }
  return roll;
}
