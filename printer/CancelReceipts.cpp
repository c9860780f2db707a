// Bringing the printer to a state with no open receipt before a new refund.
#include <cmath>

#include "printer/BaseDeviceUnit.h"
#include "printer/StatusBits.h"

namespace printer {

// Status bit [2/3] set means a fiscal receipt is open and [2/5] means a comment receipt is open.
// With neither set there is nothing to close and the result is true.
bool TBaseDevice::CancelOpenReceipts() {
  TDataBuffer status;
  if (!ReadStatus(true, status)) return false;
  if (printer::TestBit(status, 2, 3)) {
    CancelFiscalReceipt();
    // The cancel's own result is ignored and a fresh status decides: a cleared [2/3] means the
    // receipt is gone. Otherwise a normal close is tried before the forced one.
    if (!ReadStatus(true, status) || !printer::TestBit(status, 2, 3)) return true;
    int32_t all = 0;
    int32_t fisc = 0;
    if (CloseFiscalReceipt(all, fisc)) return true;
    return ForceCloseFiscalReceipt();
  }
  if (printer::TestBit(status, 2, 5)) {
    int32_t all = 0;
    return CloseNonFiscalReceipt(all);
  }
  return true;
}

bool TBaseDevice::ForceCloseFiscalReceipt() {
  bool isOpen = false;
  int32_t items = 0;
  double amount = 0;
  double tender = 0;
  int32_t all = 0;
  int32_t fisc = 0;
  auto failed = [this] {
    LastErrorText = "[FPR_CancelAllRecFailed]" + LastErrorText;
    return false;
  };
  if (!ReadReceiptState(true, isOpen, items, amount, tender)) return failed();
  if (!isOpen) return true;
  double rest = amount - tender;
  // Paid to within half a cent, e.g. amount 12.30 against tender 12.30, the receipt only needs
  // closing.
  if (std::fabs(rest) <= 0.005) return CloseFiscalReceipt(all, fisc);
  bool canVoid = false;
  bool isInvoice = false;
  double total = 0;
  if (!ReadReceiptTotal(canVoid, total, isInvoice)) return failed();
  if (canVoid && CancelFiscalReceipt()) return true;
  char paidCode = 0;
  double change = 0;
  // The rest is paid with mode 'P', e.g. amount 25.00 and tender 10.00 pay 15.00. The payment's
  // result is not checked; the close below decides.
  Payment("", "", 'P', rest, paidCode, change);
  if (isInvoice) {
    TClientInfo client;
    client.Bulstat = "111111110";
    PrintClientData(client);
  }
  if (CloseFiscalReceipt(all, fisc)) return true;
  return failed();
}

}  // namespace printer
