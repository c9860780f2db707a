#pragma once

#include <string>

#include "printer/PrinterRecords.h"

class TRecieptHeader;

// What the refund receipt opens with: the refunded receipt's operator, sale number, fiscal memory,
// number, date and invoice, the reason, and the credit-note number typed (-1 when none was).
printer::TFiskParam StornoParams(const TRecieptHeader& header, char reason,
                                 const std::string& creditNoteText);

// The log's line of the refund receipt's parameters.
void LogStornoParams(const printer::TFiskParam& params);
