/*
 * Declares the operator messages defined in StrResUnit.cpp. They are grouped by the part of the
 * program that shows them: the register and recovery, the refund plan, the window, and partial
 * refunds. Being extern constants built at start-up in another file, they are meant to be read
 * once the program is running, not from other globals' initializers.
 */
#pragma once

#include <string>

// The operator messages, Bulgarian, as cp1251 bytes. "\r" inside a text is one carriage return.
extern const std::string msgConfirmClose;
extern const std::string msgInvalidRecieptNo;
extern const std::string msgTypeRecieptNo;  // Enter on an empty number field
extern const std::string msgInvalidInvoiceNo;
extern const std::string msgError;
extern const std::string msgConnectError;
extern const std::string msgCommError;
extern const std::string msgPleaseWait;
extern const std::string msgConnectOk;
extern const std::string msgRecieptDataError;
extern const std::string msgNoItems;
extern const std::string msgRecieptNotFound;
extern const std::string msgNoRecieptSelected;
extern const std::string msgChooseReason;
extern const std::string msgReasonOperError;
extern const std::string msgReasonReturn;
extern const std::string msgReasonTaxBase;
extern const std::string msgReasonCancel;
extern const std::string msgTaxBaseInvoiceOnly;
extern const std::string msgPrinterInitError;
extern const std::string msgStornoPrintError;
extern const std::string msgComPort;
extern const std::string msgInvoiceStorno;
extern const std::string msgEnterCreditNoteNo;
extern const std::string msgStornoOk;
// Printer states reported to the operator: paper out, a fault in the fiscal memory, "КЛЕН" at its
// end, and another hardware fault.
extern const std::string msgNoPaper;
extern const std::string msgFiscalMemoryError;
extern const std::string msgKlenEnd;
extern const std::string msgPrinterHardwareError;
extern const std::string msgAnnulledReciept;
extern const std::string msgRefundReciept;
extern const std::string msgRecieptContents;
extern const std::string msgRecieptNo;
extern const std::string msgPartialStorno;
// A two-line text whose second line asks the operator to confirm.
extern const std::string msgCashOnly;
extern const std::string msgPaidSum;
extern const std::string msgExceedsCash;
extern const std::string msgConfirmStorno;

// The refund register and the recovery of interrupted refunds.
extern const std::string msgRegisterError;        // followed by the register's location
extern const std::string msgRegisterUnavailable;  // the same without it
extern const std::string msgRegisterBusy;
extern const std::string msgRegisterFolderNotWritable;
// The date and refund-receipt labels and the closing question go with this text when a receipt
// already has a refund.
extern const std::string msgAlreadyRefunded;
extern const std::string msgRefundDate;
extern const std::string msgRefundReceiptNo;
extern const std::string msgRefundAgain;
extern const std::string msgRefundActiveElsewhere;
extern const std::string msgRefundInDoubt;
extern const std::string msgNumberInData;
extern const std::string msgContinueRefund;
// Both end with "No", followed by the receipt number.
extern const std::string msgInterruptedClosed;
extern const std::string msgInterruptedCancelled;
extern const std::string msgForeignOpenReceipt;
extern const std::string msgOpenNotCancellable;
extern const std::string msgRegisterNotRecorded;
// One text for each state an interrupted refund receipt can be left in. msgRefundUndecided is the
// case where neither the register nor the printer settles it.
extern const std::string msgOutcomeClosed;
extern const std::string msgOutcomeClosing;
extern const std::string msgOutcomeNotPaid;
extern const std::string msgRefundUndecided;
// Lower-case phrases naming the two things the printer's tape can show after msgRefundUndecided.
extern const std::string msgSettlePrinted;
extern const std::string msgSettleNotPrinted;
extern const std::string msgSettled;
extern const std::string msgNothingToSettle;
extern const std::string msgInterruptedOther;
extern const std::string msgRefundRequestedToo;
extern const std::string msgJournalFminInvalid;
extern const std::string msgPrinterFminInvalid;
// Ends with "Регистър:" for the register's location. msgStartNewRegister gives the way out.
extern const std::string msgRegisterNotThisDesks;
extern const std::string msgStartNewRegister;
extern const std::string msgRegisterMissing;
extern const std::string msgDeskFileNotWritten;
extern const std::string msgNewRegisterStarted;
extern const std::string msgRegisterExists;
extern const std::string msgAttempt;
extern const std::string msgMinutesAgo;
extern const std::string msgCannotPrintLine;
extern const std::string msgManyReciepts;

// The refund plan.
extern const std::string msgRefundTotalMismatch;

// The window: the refund preview, the causes of a failed connection, the history.
extern const std::string msgReciept;
// Begins in lower case with no subject of its own. It continues another text, such as msgReciept
// followed by a number.
extern const std::string msgNotInJournal;
extern const std::string msgPortBusy;
extern const std::string msgPortNoAccess;
extern const std::string msgPortMissing;
extern const std::string msgNoSerialPorts;
extern const std::string msgNoSerialPortsFound;
// The preview heading differs for a receipt's refund and an invoice's credit note. Both end with
// "No".
extern const std::string msgPreviewRefund;
extern const std::string msgPreviewCreditNote;
extern const std::string msgPreviewTotal;
extern const std::string msgPreviewPayBack;
extern const std::string msgPreviewDiscount;
extern const std::string msgPreviewSubtotalDiscount;
extern const std::string msgPreviewInLeva;
extern const std::string msgPreviewRate;
extern const std::string msgPreviewCustomer;
extern const std::string msgCannotPrintWhole;
extern const std::string msgJournalLine;
extern const std::string msgRegisterUnread;
extern const std::string msgRefundHistory;
extern const std::string msgNoRefundsYet;
extern const std::string msgCreditNoteNo;
extern const std::string msgPaidBack;
extern const std::string msgRefundWasPart;

// Partial refunds: what is left of a receipt.
extern const std::string msgNoSuchArticle;
extern const std::string msgQuantityAboveLeft;
extern const std::string msgLeftToRefund;
extern const std::string msgRefundedMeanwhile;
