#pragma once

namespace printer {
class TRS32Device;
}

// Opens the printer on the port of this run (ComPortName) at the printer's speed, closing a
// connection it held before. Throws EUserMsgError (TFailureKind::PrinterUnreachable) with the
// operator's text naming the port and, where known, why it did not open.
void ConnectPrinter(printer::TRS32Device& printer);
