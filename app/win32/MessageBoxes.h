#pragma once

#include <windows.h>

#include <string>

#include "app/desk/MainView.h"

// The program's message boxes, all through its own choice dialog so that every button speaks
// Bulgarian (the system's own boxes say "OK", "Yes" and "No" under Wine and on an English
// Windows).

// An error, warning or information with its "Добре" button.
void ShowMessageBox(HWND owner, const std::wstring& text, TMsgDlgType type);

// A question with "Да" and "Не"; `focus` is the button with the first focus and Enter. mrYes,
// mrNo, or mrCancel when the box was closed without either.
TModalResult AskYesNo(HWND owner, const std::wstring& text, TMsgDlgBtn focus);
