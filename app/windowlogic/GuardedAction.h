#pragma once

#include <functional>
#include <string>

// Runs an operator's action on a window's worker thread: "" when it ended or was ended silently
// (EAbort), else the text of what it threw, for the window's error box.
std::string RunGuarded(const std::function<void()>& action);
