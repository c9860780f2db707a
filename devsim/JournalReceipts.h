#pragma once

#include <map>
#include <string>
#include <string_view>

namespace devsim {

// One receipt as the device's electronic journal keeps it: the text shown to the operator and the
// data text the workstation parses (both cp1251, lines ended by CR LF).
struct JournalReceipt {
  std::string displayText;
  std::string dataText;
};

// The journal of receipts the simulated device answers from, and the identity values its "info"
// command reports (TYPE, MOD, VER, FDIN, FMIN).
struct ReceiptJournal {
  std::map<long, JournalReceipt> receipts;
  std::map<std::string, std::string> info;
};

// Reads the journal file format (see docs/devsim.md). The text is UTF-8 (or, when it is not valid
// UTF-8, taken as cp1251 already). Returns false with a message naming the line on a malformed
// file; `journal` is then left unchanged.
bool LoadJournalText(std::string_view text, ReceiptJournal& journal, std::string* error = nullptr);
bool LoadJournalFile(const std::string& path, ReceiptJournal& journal,
                     std::string* error = nullptr);

}  // namespace devsim
