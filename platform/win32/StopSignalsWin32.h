#pragma once

#include <windows.h>

namespace platform {

// The console control handler TStopSignals installs, as the system calls it (on a thread of its
// own for each event): FALSE while no TStopSignals lives. Named here for the test that sends it
// the events Wine does not (a console window closed, log-off, shutdown).
BOOL WINAPI OnConsoleControl(DWORD event);

// The class of the hidden window a live TStopSignals keeps to hear of log-off and shutdown
// (WM_QUERYENDSESSION, WM_ENDSESSION), which a program with user32 loaded no longer gets through
// its console handler.
inline constexpr const wchar_t* kEndSessionWindowClass = L"storno-end-session";

}  // namespace platform
