#pragma once

#include <exception>
#include <string>

class TMainView;

// Ends the failure path of an operator action: closes the wait window, logs the technical text as
// an error line (after the context and one blank when the context is not blank), then shows the
// operator text of an EUserMsgError (when not blank) as "Грешка" + "\r" + text.
void ReportError(const std::exception& e, const std::string& context, TMainView& view);
