/*
 * Builds the printer parameters that open a refund receipt from the refunded receipt's header, and
 * writes them to the log. StornoParams copies the header's fields and marks the receipt as a
 * storno and not an invoice. LogStornoParams then quotes each field, the reason as one character
 * and the date as day-month-year text.
 */
#include "refund/StornoParams.h"

#include "base/FileLogger.h"
#include "receipt/RecieptUnit.h"
#include "refund/DateTimeText.h"
#include "refund/LetterMappings.h"
#include "refund/TextUtil.h"

printer::TFiskParam StornoParams(const TRecieptHeader& header, char reason,
                                 const std::string& creditNoteText) {
  printer::TFiskParam params;
  params.OperNo = header.OperNo;
  params.OperName = header.OperName;
  params.UniqueSellNo = header.UniqueSellNo;
  params.IsInvoice = false;
  params.IsStorno = true;
  // A credit-note text that is not a whole number gives -1, the value meaning none was typed.
  params.PrefInvoiceNo = ParseWhole64(creditNoteText).value_or(-1);
  params.Strono_FMIN = header.FMIN;
  params.Strono_RecieptNum = header.RecieptNo;
  params.Strono_Reason = reason;
  params.Strono_Inv_Date = header.DateTime;
  params.Stron_InvoiceNo = header.InvoiceNo;
  // The device's fiscal memory number comes from the header, like Strono_FMIN, and is not written
  // to the log.
  params.Device_FMIN = header.FMIN;
  return params;
}

void LogStornoParams(const printer::TFiskParam& params) {
  LogMessage("Open new storno reciept. Params: OperNo: " + Quoted(params.OperNo) + ", " +
             "OperName: " + Quoted(params.OperName) + ", " +
             "UniqueSellNo: " + Quoted(params.UniqueSellNo) + ", " +
             "IsStorno: " + Quoted(BoolToYesNo(params.IsStorno)) + ", " + "PrefInvoiceNo: " +
             Quoted(params.PrefInvoiceNo) + ", " + "Strono_FMIN: " + Quoted(params.Strono_FMIN) +
             ", " + "Strono_RecieptNum: " + Quoted(params.Strono_RecieptNum) + ", " +
             "Strono_Reason: " + Quoted(std::string(1, params.Strono_Reason)) + ", " +
             "Strono_Inv_Date: " + Quoted(FormatDateTimeDMY(params.Strono_Inv_Date)) + ", " +
             "Stron_InvoiceNo: " + Quoted(params.Stron_InvoiceNo));
}
