#include "refund/PrinterConnection.h"

#include "base/CustomMessages.h"
#include "base/UConstUnit.h"
#include "printer/RS232DeviceUnit.h"
#include "refund/DeviceFailureText.h"

void ConnectPrinter(printer::TRS32Device& printer) {
  printer.SetPortName(ComPortName);
  printer.SetBaudRate("115200");
  if (printer.IsConnected()) printer.Disconnect();
  if (!printer.Connect())
    throw EUserMsgError(ConnectFailureText(ComPortName, printer.LastErrorText),
                        printer.LastErrorText, TFailureKind::PrinterUnreachable);
}
