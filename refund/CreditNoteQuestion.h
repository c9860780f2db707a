#pragma once

#include <string>

class TRefundAnswerer;

// Asks for the number of the new credit note until the operator types a valid one (a whole number
// from 1) or gives up: false when the question was declined. An invalid number is asked again
// with the typed text kept and marked refused (the window says why), so a slip does not end the
// refund. The same invalid text given twice running ends the refund (EUserMsgError without an
// operator text: the operator has just read why), so a front end that always answers alike cannot
// be asked for ever.
bool AskCreditNoteNo(TRefundAnswerer& answerer, std::string& text);
