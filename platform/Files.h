#pragma once

#include <string>

namespace platform {

// True when the path names an existing regular file (following links).
bool IsExistingFile(const std::string& path);

// True when the executable lies in <prefix>/bin and <prefix>/share/storno/ exists: the layout a
// package installs. The program then keeps its data in the user's own directories, since the
// executable's folder belongs to the system. Anywhere else the data lies beside the executable.
// Decided by where the executable is, never by whether its folder is writable (root can write
// anywhere).
bool IsInstalledExecutable(const std::string& exePath);

// The program's folder among the user's settings: $XDG_CONFIG_HOME/storno, else
// ~/.config/storno. A relative $XDG_CONFIG_HOME is ignored, as the base directory rules ask.
std::string UserConfigDirectory();

// The program's folder among the user's state data (log, register): $XDG_STATE_HOME/storno, else
// ~/.local/state/storno.
std::string UserStateDirectory();

// Creates the directory and any missing parent with mode 0700 (the user's data is nobody else's);
// directories that exist keep their mode. True when it is a directory afterwards.
bool MakePrivateDirectories(const std::string& path);

}  // namespace platform
