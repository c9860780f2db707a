#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace printer {

// Identification and firmware data of the device (command 0x5A), indices 0..9; the query writes
// 0..8 and leaves 9 as the caller put it.
using TDiagnosticInfo = std::array<std::string, 10>;

// The device's table of constants (command 0x80): answer positions 1..20 at indices 0..19.
struct TPrnConst {
  std::array<std::string, 20> Items;
  // Position n (1..20) of the answer.
  std::string& Position(int n) { return Items.at(n - 1); }
  const std::string& Position(int n) const { return Items.at(n - 1); }
};

// Amounts held per payment type (command 0x6E); Amounts[0] is the cash.
struct TPaymentAmounts {
  std::array<double, 11> Amounts{};
  int32_t Value9 = 0;
  int32_t Value10 = 0;
};

// Eight amounts, one per tax group (entry n of the printer's answer at index n - 1).
using TVatSums = std::array<double, 8>;

// The parameters of a refund receipt, filled by the workflow from the refunded receipt.
struct TFiskParam {
  int32_t OperNo = 0;
  std::string OperName;
  std::string UniqueSellNo;
  bool IsInvoice = false;
  bool IsStorno = false;
  int64_t PrefInvoiceNo = -1;
  std::string Strono_FMIN;
  int32_t Strono_RecieptNum = 0;
  char Strono_Reason = 0;
  double Strono_Inv_Date = 0;  // days since 1899-12-30, 0 when not given
  int64_t Stron_InvoiceNo = 0;
  std::string Device_FMIN;
  std::string Spare;
};

// The customer block of a credit note. The same fields, in the same order, as the receipt
// model's client record; the workstation copies them over (the driver does not depend on the
// receipt model).
struct TClientInfo {
  std::string FirmName;
  std::string Text2;
  std::string Bulstat;
  std::string Town;
  std::string Address;
  std::string Mol;
  std::string Customer;
  std::string Text8;
  std::string Text9;
  std::string Text10;
};

}  // namespace printer
