#include "printer/ErrorMessages.h"

#include <map>

#include "platform/Cp1251.h"

namespace printer {
namespace {

// Stored in Windows-1251: 213 carries a Cyrillic small em, 233 and 235 begin with a Cyrillic
// capital O. The misspellings are the printer's wording and stay as they are.
const std::map<int32_t, std::string>& Table() {
  static const std::map<int32_t, std::string> table = {
      {101, "COM port is not active."},
      {102, "Error writing to COM."},
      {103, "Fiscal printer does not respond."},
      {104, "Fail read byte from packet."},
      {105, "Fail read data from packet."},
      {106, "NAK. Printer does not recognize the command."},
      {107, "Fail read data from port."},
      {109, "Error in the packet. Wrong serial number."},
      {110, "Error in packet. Command error."},
      {111, "Error in packet. Invalid checksum."},
      {112, "Error in packet. Invalid length."},
      {120, "Device is bussy."},
      {130, "Printer returns an error: "},
      {132, "This command is not supported."},
      {200, "Invalid data from the printer. Varying length of the declared."},
      {201, "Invalid input data."},
      {203, "Received an error message from the printer."},
      {204, "Invalid command."},
      {205, "Syntax error in command."},
      {206, "The command execution is denied."},
      {207, "Lack of funds."},
      {208, "Not opened fisc. receipt."},
      {209, "Not opened comment receipt."},
      {210, "No paper."},
      {211, "There is an error in the fiscal memory."},
      {212, "Fiscal memory is full."},
      {213, platform::Cp("Fisk.мemory is locked.")},
      {214, "The last entry in the fiscal memory is not successful."},
      {215, "There is opened comment reciept."},
      {216, "The command is not allowed in the current fiscal regime."},
      {217, "There is oppened fisc.reciept."},
      {218, "The clock is not set."},
      {219, "The printer is malfunctioning or oppened."},
      {220, "There is the destruction of RAM after switching."},
      {221, "Low battery (Clock is in RESET)."},
      {222, "Committed Clearing RAM."},
      {223, "Overflow of some fields in amounts."},
      {224, "End of el.journal."},
      {225, "Printer cover is opened."},
      {226, "Low paper."},
      {227, "It has a memory for at least 50 entries in fisc.memory."},
      {228, "Error reading from fisc.memory."},
      {229, "Not connected customer display."},
      {230, "Open a fiscal receipt rotated 90 degrees."},
      {231, "Tax gprs terminal does not answer."},
      {233, platform::Cp("Оpened fiscal receipt.")},
      {235, platform::Cp("Оpened comment receipt.")},
      {236, "Very close to the end of el.journal."},
      {237, "State of Sw7."},
      {238, "State of Sw6."},
      {239, "State of Sw5."},
      {240, "State of Sw4."},
      {241, "State of Sw3."},
      {242, "State of Sw2."},
      {243, "State of Sw1."},
      {244, "Individual number of the printer and number of fisc.memory are set."},
      {245, "Unique identifier code is set."},
      {246, "Fiscal memori is formated."},
      {247, "The printer is in the fiscal mode."},
      {248, "Close to the end el.journal - 10MB."},
      {249, "Not assigned unique identification number."},
      {250,
       "Error in payment. The accumulated amount is negative or payment type has limited "
       "functionality."},
      {251, "Printer hardware error."},
      {256, "Only one copy can be printed!"},
  };
  return table;
}

}  // namespace

const std::string& ErrorText(int32_t code) {
  static const std::string none;
  auto it = Table().find(code);
  return it == Table().end() ? none : it->second;
}

std::string ErrorMessage(int32_t code, const std::string& extra) {
  return ErrorText(code) + " " + extra;
}

}  // namespace printer
