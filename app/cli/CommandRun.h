#pragma once

#include <cstdio>

#include "app/cli/CommandLine.h"
#include "app/desk/StartOptions.h"

class TDemoDevice;

// Runs one command (ports, test, search, refund) through TMainForm (serve: the refund service) and
// the terminal view, with the same start-up and close as the window, but without writing the INI or
// asking to close. Returns the exit status: 0 done, 1 failed, 2 a question was declined. With a
// demo device, a refund ends by printing the simulated printer's paper roll.
int RunCommand(const TCommandLine& line, TStartOptions options, std::FILE* out, std::FILE* err,
               std::FILE* in, const TDemoDevice* demo = nullptr);
