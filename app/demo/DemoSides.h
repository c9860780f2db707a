#pragma once

#include <memory>
#include <string>

#include "devsim/JournalSide.h"
#include "devsim/PrinterSim.h"

// The two sides of the demo's simulated device, whatever line joins them to the program: the
// journal of the demo receipts and a printer with cash in its drawer.
struct TDemoSides {
  std::shared_ptr<devsim::JournalSide> Journal;
  std::shared_ptr<devsim::PrinterSim> Printer;
};

// The sides, or false with the reason in `error`.
bool MakeDemoSides(TDemoSides& sides, std::string& error);

// The first COM number that names no port of this machine, so that the demo hides no real device.
int FirstFreeComNumber();

// What the printer has printed so far, receipts apart by an empty line (cp1251, CR line ends).
std::string PaperRollText(const devsim::PrinterSim& printer);
