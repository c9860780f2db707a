#pragma once

#include "app/desk/StartOptions.h"

// Creates the application ("Сторниране на касова бележка"), the Qt view and the TMainForm, shows
// the main window and runs the message loop until it closes; returns the exit status.
int RunMainWindow(int argc, char** argv, const TStartOptions& options);
