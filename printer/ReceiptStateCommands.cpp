// Operators, credit-note ranges, and the state of the receipt the printer holds.
#include "printer/AnswerFields.h"
#include "printer/BaseDeviceUnit.h"
#include "printer/CmdException.h"
#include "printer/ErrorMessages.h"
#include "printer/StatusBits.h"
#include "printer/TextFields.h"

namespace printer {
namespace {

// The printer accepts invoice numbers of at most eleven digits.
constexpr int64_t kMaxInvoiceNo = 99999999999LL;

}  // namespace

// The trimmed name must be non-empty and is refused before sending. Extra is put between the
// number and the name as given.
bool TBaseDevice::SetOperatorName(uint16_t OperNo, const std::string& Extra,
                                  const std::string& Name) {
  std::string name = TrimText(Name);
  if (name.empty()) return Refuse(peInvalidInput, "[OpName]");
  TDataBuffer data;
  TDataBuffer status;
  try {
    AppendText(std::to_string(OperNo) + "," + Extra + "," + name, data);
    if (!Exchange(0x66, data, status)) return false;
    printer::CheckStatus(status);
    return true;
  } catch (...) {
    return CommandFailed(TDataBuffer(), "");
  }
}

bool TBaseDevice::ReadInvoiceRange(bool IsStorno, int64_t& InvStart, int64_t& InvEnd,
                                   int64_t& InvCurrent) {
  // All three outputs are zeroed first, so any failure leaves zeros rather than stale values.
  InvStart = InvEnd = InvCurrent = 0;
  // "S" asks for the credit-note range, and an empty request asks for the invoice range. The same
  // command 0x42 sets a range when numbers follow.
  TDataBuffer data(IsStorno ? "S" : "");
  TDataBuffer status;
  try {
    if (!Exchange(0x42, data, status)) return false;
    printer::CheckStatusSyntax(status);
    AnswerFields fields(BytesToText(data));
    fields.RequireAtLeast(3);
    InvStart = fields.NextInt64("[InvStart]");
    InvEnd = fields.NextInt64("[InvEnd]");
    InvCurrent = fields.NextInt64("[InInvCurrentvEnd]");
    return true;
  } catch (...) {
    return CommandFailed(TDataBuffer(), "");
  }
}

bool TBaseDevice::SetInvoiceRange(bool IsStorno, int64_t& InvStart, int64_t& InvEnd) {
  // Both bounds are checked against the eleven-digit limit before sending, and the start may not
  // exceed the end. For example, 5 to 3 is refused as "[InvEnd]".
  if (InvStart > kMaxInvoiceNo) return Refuse(peInvalidInput, "[InvStart]");
  if (InvEnd > kMaxInvoiceNo || InvStart > InvEnd) return Refuse(peInvalidInput, "[InvEnd]");
  TDataBuffer data;
  TDataBuffer status;
  try {
    AppendText(
        std::string(IsStorno ? "S," : "") + std::to_string(InvStart) + "," + std::to_string(InvEnd),
        data);
    if (!Exchange(0x42, data, status)) return false;
    printer::CheckStatus(status);
    // The answer may carry the range the printer took. A field that is missing or not a number
    // keeps the value that was requested.
    if (!data.empty()) {
      AnswerFields fields(BytesToText(data));
      InvStart = ParseInt64(fields.Next()).value_or(InvStart);
      InvEnd = ParseInt64(fields.Next()).value_or(InvEnd);
    }
    return true;
  } catch (...) {
    return CommandFailed(TDataBuffer(), "");
  }
}

bool TBaseDevice::ReadStatus(bool Full, TDataBuffer& Status) {
  Status.clear();
  TDataBuffer data(Full ? "W" : "X");
  TDataBuffer frameStatus;
  try {
    if (!Exchange(0x4A, data, frameStatus, Full ? 4 : 1)) return false;
    printer::CheckStatusSyntax(frameStatus);
    // Prefers six status bytes carried in the answer data, and falls back to the frame's own six
    // bytes. Any other length is an answer-length error.
    if (data.size() == 6) {
      Status = data;
    } else if (frameStatus.size() == 6) {
      Status = frameStatus;
    } else {
      throw ECmdException(peAnswerLength, "");
    }
    return true;
  } catch (...) {
    return CommandFailed(frameStatus, "");
  }
}

bool TBaseDevice::ReadReceiptState(bool WithTender, bool& IsOpen, int32_t& ItemsCount,
                                   double& Amount, double& Tender) {
  TDataBuffer data(WithTender ? "T" : "");
  TDataBuffer status;
  try {
    if (!Exchange(0x4C, data, status)) return false;
    printer::CheckStatus(status);
    AnswerFields fields(BytesToText(data));
    fields.RequireAtLeast(3);
    // Only a first field of exactly 1 counts as open.
    IsOpen = fields.NextInt32("[Open]") == 1;
    ItemsCount = fields.NextInt32("[ItemsCount]");
    Amount = fields.NextHundredths("[Amount]");
    // Tender is written only when a fourth field is present; otherwise it keeps its value.
    if (fields.HasMore()) Tender = fields.NextHundredths("[Tender]");
    return true;
  } catch (...) {
    return CommandFailed(status, "");
  }
}

bool TBaseDevice::ReadCurrentReceiptInfo(bool& CanVoid, TVatSums& TaxAmounts, bool& IsInvoice,
                                         int64_t& NextInvNo) {
  TDataBuffer data;
  TDataBuffer status;
  try {
    if (!Exchange(0x67, data, status)) return false;
    printer::CheckStatus(status);
    AnswerFields fields(BytesToText(data));
    // The eleven fields are the void flag, eight tax amounts, the invoice flag and the next
    // invoice number, read in that order.
    fields.RequireAtLeast(11);
    CanVoid = fields.Next() == "1";
    for (int n = 1; n <= 8; ++n) {
      TaxAmounts[n - 1] = fields.NextHundredths("[Tax" + std::to_string(n) + "]");
    }
    IsInvoice = fields.Next() == "1";
    NextInvNo = fields.NextInt64("[NextInvNo]");
    return true;
  } catch (...) {
    return CommandFailed(status, "");
  }
}

// Total is the sum of the eight tax amounts. It stays 0 if the query fails.
bool TBaseDevice::ReadReceiptTotal(bool& CanVoid, double& Total, bool& IsInvoice) {
  Total = 0;
  TVatSums taxes{};
  int64_t nextInvNo = 0;
  if (!ReadCurrentReceiptInfo(CanVoid, taxes, IsInvoice, nextInvNo)) return false;
  for (double t : taxes) Total += t;
  return true;
}

bool TBaseDevice::CancelFiscalReceipt() {
  return StatusOnlyCommand(0x3C, "", [](const TDataBuffer& status) {
    TestStatusBits(status, {{2, 0, peNoPaper}, {0, 4, pePrinterFault}});
    printer::CheckStatus(status);
  });
}

bool TBaseDevice::CloseNonFiscalReceipt(int32_t& AllReceipt) {
  TDataBuffer data;
  TDataBuffer status;
  try {
    if (!Exchange(0x27, data, status)) return false;
    TestStatusBits(status, {{2, 0, peNoPaper}, {0, 4, pePrinterFault}});
    printer::CheckStatus(status);
    AnswerFields fields(BytesToText(data));
    fields.RequireAtLeast(1);
    AllReceipt = fields.NextInt32("[AllReceipt]");
    return true;
  } catch (...) {
    return CommandFailed(status, "");
  }
}

}  // namespace printer
