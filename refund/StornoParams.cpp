#include "refund/StornoParams.h"

#include "base/FileLogger.h"
#include "receipt/RecieptUnit.h"
#include "refund/DateTimeText.h"
#include "refund/LetterMappings.h"
#include "refund/TextUtil.h"

namespace {

std::string Q(const std::string& text) {
  return "\"" + text + "\"";
}
std::string Q(int64_t value) {
  return Q(std::to_string(value));
}

}  // namespace

printer::TFiskParam StornoParams(const TRecieptHeader& header, char reason,
                                 const std::string& creditNoteText) {
  printer::TFiskParam params;
  params.OperNo = header.OperNo;
  params.OperName = header.OperName;
  params.UniqueSellNo = header.UniqueSellNo;
  params.IsInvoice = false;
  params.IsStorno = true;
  params.PrefInvoiceNo = ParseWhole64(creditNoteText).value_or(-1);
  params.Strono_FMIN = header.FMIN;
  params.Strono_RecieptNum = header.RecieptNo;
  params.Strono_Reason = reason;
  params.Strono_Inv_Date = header.DateTime;
  params.Stron_InvoiceNo = header.InvoiceNo;
  params.Device_FMIN = header.FMIN;
  return params;
}

void LogStornoParams(const printer::TFiskParam& params) {
  LogMessage("Open new storno reciept. Params: OperNo: " + Q(params.OperNo) + ", " +
             "OperName: " + Q(params.OperName) + ", " + "UniqueSellNo: " + Q(params.UniqueSellNo) +
             ", " + "IsStorno: " + Q(BoolToYesNo(params.IsStorno)) + ", " + "PrefInvoiceNo: " +
             Q(params.PrefInvoiceNo) + ", " + "Strono_FMIN: " + Q(params.Strono_FMIN) + ", " +
             "Strono_RecieptNum: " + Q(params.Strono_RecieptNum) + ", " +
             "Strono_Reason: " + Q(std::string(1, params.Strono_Reason)) + ", " +
             "Strono_Inv_Date: " + Q(FormatDateTimeDMY(params.Strono_Inv_Date)) + ", " +
             "Stron_InvoiceNo: " + Q(params.Stron_InvoiceNo));
}
