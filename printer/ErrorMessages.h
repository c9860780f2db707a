#pragma once

#include <cstdint>
#include <string>

namespace printer {

// The driver's failure codes, as LastError carries them. 101..132 come from the frame exchange,
// 200 and above from the commands. Codes no path of the driver raises are still named: the
// workstation translates any LastError, and their texts are in the table.
enum PrinterError : int32_t {
  peComNotActive = 101,   // the port is not open
  peComWrite = 102,       // a write failed or was short; the port did not open
  peNoResponse = 103,     // no answer began
  pePacketByte = 104,     // LEN, SEQ or CMD did not come
  pePacketData = 105,     // data, status or check sum incomplete
  peNak = 106,            // the printer refused the frame
  pePortRead = 107,       // the attempts are used up
  peWrongSequence = 109,  // the answer carries another frame's SEQ
  peCommandError = 110,
  peChecksum = 111,  // the answer's check sum is short or wrong
  peLength = 112,    // the answer's length differs from its LEN
  peBusy = 120,      // the printer kept saying it is busy
  pePrinterReturnsError = 130,
  peCommandNotSupported = 132,  // the answer is for another command
  peAnswerLength = 200,         // status not six bytes; an answer with too few fields
  peInvalidInput = 201,         // an argument refused; an answer field not a number
  peErrorMessage = 203,
  peInvalidCommand = 204,  // [0/1]
  peSyntax = 205,          // [0/0]
  peDenied = 206,
  peLackOfFunds = 207,
  peNoFiscalReceipt = 208,  // [2/3] clear where a receipt must be open
  peNoCommentReceipt = 209,
  peNoPaper = 210,                // [2/0]
  peFiscalMemoryError = 211,      // [4/0]
  peFiscalMemoryFull = 212,       // [4/4]
  peFiscalMemoryLocked = 213,     // [5/0]
  peFiscalMemoryLastEntry = 214,  // [5/2]
  peCommentReceiptOpen = 215,     // [2/5]
  peNotAllowedInRegime = 216,     // [1/1]
  peFiscalReceiptOpen = 217,      // refund receipt: empty answer while [2/3] is set
  peClockNotSet = 218,            // [0/2]
  pePrinterFault = 219,           // [0/4]
  peRamDestroyed = 220,           // listed for [1/4]
  peLowBattery = 221,             // listed for [1/3]
  peRamCleared = 222,             // listed for [1/2]
  peAmountOverflow = 223,         // [1/0]
  peJournalEnd = 224,             // [2/2]
  peCoverOpen = 225,
  peLowPaper = 226,
  peFiscalMemoryNearFull = 227,
  peFiscalMemoryRead = 228,
  peNoCustomerDisplay = 229,
  peReceiptRotated = 230,
  peTaxTerminal = 231,  // [1/6]
  peFiscalReceiptOpened = 233,
  peCommentReceiptOpened = 235,
  peJournalNearEnd = 236,
  peSwitch7 = 237,
  peSwitch6 = 238,
  peSwitch5 = 239,
  peSwitch4 = 240,
  peSwitch3 = 241,
  peSwitch2 = 242,
  peSwitch1 = 243,
  peNumbersSet = 244,
  peIdentifierSet = 245,
  peFiscalMemoryFormatted = 246,
  peFiscalMode = 247,
  peJournalNearEnd10MB = 248,
  peNoIdentifier = 249,
  pePayment = 250,  // payment answer letter E, F or I
  peHardware = 251,
  peOneCopyOnly = 256,
};

// The code's text, one blank and Extra; for an unknown code just the blank and Extra.
std::string ErrorMessage(int32_t code, const std::string& extra);

// The code's bare text, "" for an unknown code.
const std::string& ErrorText(int32_t code);

}  // namespace printer
