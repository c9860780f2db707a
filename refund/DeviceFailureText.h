#pragma once

#include <string>

// The operator's words for a device failure, from the technical text the driver left. The port
// object and the journal link report only in text, so the cause is read from their fixed texts.

// "Грешка при свързване с фискален принтер" and the port, and on the next line the cause when the
// port could not be opened because another program holds it, the user may not open it, or it
// does not exist.
std::string ConnectFailureText(const std::string& portName, const std::string& lastErrorText);

// The system's error number of a port that could not be opened (errno), or 0 when the text does
// not report one.
int PortOpenErrorNumber(const std::string& lastErrorText);

// The journal refused the request (its "L" answer): the receipt is not in the journal or the
// journal will not give it.
bool JournalRefused(const std::string& lastErrorText);

// "Касова бележка N не е намерена в електронната контролна лента".
std::string NotInJournalText(int recieptNo);
