/*
 * Keeps the English text of each failure code and builds the messages that LastErrorText collects.
 * Table builds the code-to-text map once, on first use, as a function-local static, so it exists
 * whenever a caller reaches it, whatever order other statics start in. ErrorText looks a code up
 * and hands back a reference, and ErrorMessage joins that text, a blank and the detail.
 * TRS32Device::SendCommand appends such a message to LastErrorText for each failed attempt.
 */
#include "printer/ErrorMessages.h"

#include <map>

#include "platform/Cp1251.h"

namespace printer {
namespace {

// Stored in Windows-1251: 213 carries a Cyrillic small em, 233 and 235 begin with a Cyrillic
// capital O. The misspellings are the printer's wording and stay as they are.
const std::map<int32_t, std::string>& Table() {
  // Initialized once, thread-safely, on the first call. A code listed twice keeps only its first
  // text, since std::map's list constructor skips a key it already holds, so each new entry needs
  // its own enum value.
  static const std::map<int32_t, std::string> table = {
      {peComNotActive, "COM port is not active."},
      {peComWrite, "Error writing to COM."},
      {peNoResponse, "Fiscal printer does not respond."},
      {pePacketByte, "Fail read byte from packet."},
      {pePacketData, "Fail read data from packet."},
      {peNak, "NAK. Printer does not recognize the command."},
      {pePortRead, "Fail read data from port."},
      {peWrongSequence, "Error in the packet. Wrong serial number."},
      {peCommandError, "Error in packet. Command error."},
      {peChecksum, "Error in packet. Invalid checksum."},
      {peLength, "Error in packet. Invalid length."},
      {peBusy, "Device is bussy."},
      {pePrinterReturnsError, "Printer returns an error: "},
      {peCommandNotSupported, "This command is not supported."},
      {peAnswerLength, "Invalid data from the printer. Varying length of the declared."},
      {peInvalidInput, "Invalid input data."},
      {peErrorMessage, "Received an error message from the printer."},
      {peInvalidCommand, "Invalid command."},
      {peSyntax, "Syntax error in command."},
      {peDenied, "The command execution is denied."},
      {peLackOfFunds, "Lack of funds."},
      {peNoFiscalReceipt, "Not opened fisc. receipt."},
      {peNoCommentReceipt, "Not opened comment receipt."},
      {peNoPaper, "No paper."},
      {peFiscalMemoryError, "There is an error in the fiscal memory."},
      {peFiscalMemoryFull, "Fiscal memory is full."},
      {peFiscalMemoryLocked, platform::Cp("Fisk.мemory is locked.")},
      {peFiscalMemoryLastEntry, "The last entry in the fiscal memory is not successful."},
      {peCommentReceiptOpen, "There is opened comment reciept."},
      {peNotAllowedInRegime, "The command is not allowed in the current fiscal regime."},
      {peFiscalReceiptOpen, "There is oppened fisc.reciept."},
      {peClockNotSet, "The clock is not set."},
      {pePrinterFault, "The printer is malfunctioning or oppened."},
      {peRamDestroyed, "There is the destruction of RAM after switching."},
      {peLowBattery, "Low battery (Clock is in RESET)."},
      {peRamCleared, "Committed Clearing RAM."},
      {peAmountOverflow, "Overflow of some fields in amounts."},
      {peJournalEnd, "End of el.journal."},
      {peCoverOpen, "Printer cover is opened."},
      {peLowPaper, "Low paper."},
      {peFiscalMemoryNearFull, "It has a memory for at least 50 entries in fisc.memory."},
      {peFiscalMemoryRead, "Error reading from fisc.memory."},
      {peNoCustomerDisplay, "Not connected customer display."},
      {peReceiptRotated, "Open a fiscal receipt rotated 90 degrees."},
      {peTaxTerminal, "Tax gprs terminal does not answer."},
      {peFiscalReceiptOpened, platform::Cp("Оpened fiscal receipt.")},
      {peCommentReceiptOpened, platform::Cp("Оpened comment receipt.")},
      {peJournalNearEnd, "Very close to the end of el.journal."},
      {peSwitch7, "State of Sw7."},
      {peSwitch6, "State of Sw6."},
      {peSwitch5, "State of Sw5."},
      {peSwitch4, "State of Sw4."},
      {peSwitch3, "State of Sw3."},
      {peSwitch2, "State of Sw2."},
      {peSwitch1, "State of Sw1."},
      {peNumbersSet, "Individual number of the printer and number of fisc.memory are set."},
      {peIdentifierSet, "Unique identifier code is set."},
      {peFiscalMemoryFormatted, "Fiscal memori is formated."},
      {peFiscalMode, "The printer is in the fiscal mode."},
      {peJournalNearEnd10MB, "Close to the end el.journal - 10MB."},
      {peNoIdentifier, "Not assigned unique identification number."},
      {pePayment,
       "Error in payment. The accumulated amount is negative or payment type has limited "
       "functionality."},
      {peHardware, "Printer hardware error."},
      {peOneCopyOnly, "Only one copy can be printed!"},
  };
  // The map lives until program exit, so the references ErrorText hands out stay valid.
  return table;
}

}  // namespace

const std::string& ErrorText(int32_t code) {
  // A static empty string lets an unknown code return a reference too, one that stays valid after
  // the call.
  static const std::string none;
  // Both calls to Table() return the same map.
  auto it = Table().find(code);
  return it == Table().end() ? none : it->second;
}

// There is always one blank between the two parts, even when either is empty. peNak with "" gives
// the NAK text plus a trailing blank, and an unknown code 999 with "[X]" gives " [X]".
std::string ErrorMessage(int32_t code, const std::string& extra) {
  return ErrorText(code) + " " + extra;
}

}  // namespace printer
