#pragma once

#include "app/desk/StartOptions.h"

class TWin32MainView;

// Opens the native main window over TMainForm and runs it until it closes; returns the process
// exit status. The shape of StornoMain's WindowRunner, so that storno.exe opens it.
int RunWin32Window(int argc, char** argv, const TStartOptions& options);

// The same with a view made by the caller (on this thread, before the call).
int RunWin32WindowWith(TWin32MainView& view, const TStartOptions& options);
