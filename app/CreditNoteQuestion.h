#pragma once

#include <string>

class TMainView;

// Asks for the number of the new credit note until the operator types a valid one (a whole number
// from 1) or gives up: false when the box was cancelled. An invalid number is shown as an error
// and asked again with the typed text kept, so a slip does not end the refund. The same invalid
// text given twice running ends the refund (EUserMsgError without a further box: the operator
// has just read why), so a view that always answers alike cannot ask for ever.
bool AskCreditNoteNo(TMainView& view, std::string& text);
