// Device information and diagnostics: read-only queries run right after Connect.
#include "printer/AnswerFields.h"
#include "printer/BaseDeviceUnit.h"
#include "printer/CmdException.h"
#include "printer/ErrorMessages.h"
#include "printer/StatusBits.h"
#include "printer/TextFields.h"

namespace printer {
namespace {

// Keeps at most the first 255 characters; shorter text, empty included, comes back unchanged.
std::string Cut255(const std::string& text) {
  return text.substr(0, 255);
}

}  // namespace

bool TBaseDevice::ReadDiagnosticInfo(bool WithChecksum, TDiagnosticInfo& Info) {
  // The single request byte is '1' when WithChecksum is set, '0' otherwise.
  TDataBuffer data(WithChecksum ? "1" : "0");
  TDataBuffer status;
  try {
    if (!Exchange(0x5A, data, status)) return false;
    printer::CheckStatusSyntax(status);
    std::string rest = BytesToText(data);
    // With fewer than five fields this fails with 200 before any entry of Info is written, so a
    // short answer leaves Info as the caller had it.
    if (printer::CountFields(rest) < 5) throw ECmdException(peAnswerLength, "");
    // Index 8 gets the whole answer text, taken before NextField and NextWord consume it; indices
    // 0..7 then take successive pieces of it.
    Info[8] = Cut255(rest);
    std::string field;
    printer::NextField(rest, field);
    Info[0] = Cut255(field);
    printer::NextWord(rest, field);
    Info[1] = Cut255(field);
    printer::NextWord(rest, field);
    Info[2] = Cut255(field);
    for (int i = 3; i <= 7; ++i) {
      printer::NextField(rest, field);
      Info[i] = Cut255(field);
    }
    return true;
  } catch (...) {
    return CommandFailed(status, "");
  }
}

bool TBaseDevice::ReadPrinterConstants(TPrnConst& Consts) {
  TDataBuffer data;
  TDataBuffer status;
  try {
    if (!Exchange(0x80, data, status)) return false;
    printer::CheckStatusSyntax(status);
    AnswerFields fields(BytesToText(data));
    for (auto& item : Consts.Items) item = fields.Next();
    // A position 9 that parses as a positive integer is lowered by 2, e.g. "42" becomes "40";
    // anything else stays as read.
    auto ninth = ParseInt32(Consts.Position(9));
    if (ninth && *ninth > 0) Consts.Position(9) = std::to_string(*ninth - 2);
    return true;
  } catch (...) {
    return CommandFailed(status, "");
  }
}

bool TBaseDevice::ReadCurrencyMode(int32_t& Mode) {
  TDataBuffer data;
  TDataBuffer status;
  try {
    if (!Exchange(0x83, data, status)) return false;
    printer::CheckStatus(status);
    AnswerFields fields(BytesToText(data));
    // The first answer field as an integer, or -1 when it is not one.
    Mode = ParseInt32(fields.Next()).value_or(-1);
    return true;
  } catch (...) {
    return CommandFailed(status, "");
  }
}

bool TBaseDevice::ReadPaymentAmounts(TPaymentAmounts& Sums) {
  TDataBuffer data("11");
  TDataBuffer status;
  try {
    if (!Exchange(0x6E, data, status)) return false;
    printer::CheckStatus(status);
    AnswerFields fields(BytesToText(data));
    // The first eight fields are amounts in hundredths: "12345" gives 123.45, and a field that is
    // no number gives 0. Slots 8..10 have no field and are zeroed.
    for (int i = 0; i < 8; ++i) Sums.Amounts[i] = ParseDecimal(fields.Next()).value_or(0) / 100;
    for (int i = 8; i < 11; ++i) Sums.Amounts[i] = 0;
    Sums.Value9 = ParseInt32(fields.Next()).value_or(0);
    Sums.Value10 = ParseInt32(fields.Next()).value_or(0);
    return true;
  } catch (...) {
    // The amounts report no status bytes with a failure.
    return CommandFailed(TDataBuffer(), "");
  }
}

}  // namespace printer
