#pragma once

#include <functional>

#include "app/desk/StartOptions.h"

// Opens the main window and runs it until it closes; returns the process exit status. The Qt
// front end passes one that creates the application, the Qt view and the TMainForm.
using WindowRunner = std::function<int(int argc, char** argv, const TStartOptions& options)>;

// The program: parses the command line (storno [--port COMn] [--demo] [COMMAND], --version),
// starts the demo device for --demo, then runs the command through the terminal view or opens
// the window. Exit status: 0 done, 1 failed, 2 a question was declined, 64 misuse. Without a
// display the window is not opened: a message naming the command-line alternative, status 1.
int StornoMain(int argc, char** argv, const WindowRunner& runWindow);

// True when a display server is named (DISPLAY or WAYLAND_DISPLAY set and not empty).
bool DisplayAvailable();
