#pragma once

#include <string>

// The demo journal in the simulated device's journal file format (UTF-8): the device identity and
// the demo receipts, 1001 to 1011, each with the text the operator sees and the data text the
// receipt parser reads. docs/demo.md lists what each one shows.
const std::string& DemoJournalText();
