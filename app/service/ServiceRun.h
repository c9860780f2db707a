#pragma once

#include <cstdio>

#include "app/desk/StartOptions.h"
#include "app/service/ServeOptions.h"

// `storno serve`: loads the settings as the window does (the port of this run, the register),
// starts the service and serves until SIGTERM or SIGINT, which stop it after the running refund.
// Returns 0 after such a stop, 1 when the service cannot start (the reason on `err`).
int RunService(const TServeOptions& serve, const TStartOptions& options, std::FILE* out,
               std::FILE* err);
