#pragma once

#include <cstdint>
#include <string>

// One implementation per system: Files.cpp (POSIX), win32/FilesWin32.cpp. On Windows the places
// are %APPDATA%\storno (settings) and %ProgramData%\storno (log, register, the desk's identity).

namespace platform {

// The characters that end a folder's name in a path: "/" on POSIX; "\\" and "/" on Windows, whose
// system takes either.
extern const char* const kPathSeparators;
// The separator of this system's own paths, put between a folder and a name.
extern const char kPathSeparator;

// The last name of a path (the whole path when it has no separator).
inline std::string FileNameOf(const std::string& path) {
  const auto slash = path.find_last_of(kPathSeparators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path's folder with its trailing separator; "" for a bare name.
inline std::string FolderPrefixOf(const std::string& path) {
  const auto slash = path.find_last_of(kPathSeparators);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// On Windows the installed layout is told by this file beside the executable, which the installer
// writes (where the executable lies says nothing there).
inline constexpr const char* kInstalledMarker = "storno.installed";

// True when the path names an existing regular file (following links).
bool IsExistingFile(const std::string& path);

// True when the executable lies in <prefix>/bin and <prefix>/share/storno/ exists: the layout a
// package installs. The program then keeps its data in the user's own directories and the till's
// folder, since the executable's folder belongs to the system. Anywhere else the data lies beside
// the executable. Decided by where the executable is, never by whether its folder is writable (root
// can write anywhere).
bool IsInstalledExecutable(const std::string& exePath);

// The program's folder among the user's settings: $XDG_CONFIG_HOME/storno, else
// ~/.config/storno. A relative $XDG_CONFIG_HOME is ignored, as the base directory rules ask.
std::string UserConfigDirectory();

// The program's folder among the user's state data (the log): $XDG_STATE_HOME/storno, else
// ~/.local/state/storno.
std::string UserStateDirectory();

// The machine-wide folder of what belongs to the till rather than to whoever is logged in (the
// refund register, the desk's identity): $STORNO_STATE_DIR when set, else /var/lib/storno. The
// package makes it (root:storno, mode 2775); the program never does.
std::string MachineStateDirectory();

// Why this user cannot make and write files in the folder: "" when it can, else a short English
// reason ("does not exist", "is not a folder", or the system's reason with the user's name).
std::string FolderWriteProblem(const std::string& path);

// Why this user cannot read and write the existing file: "" when it can or the file is missing.
std::string FileWriteProblem(const std::string& path);

// Creates the directory and any missing parent with mode 0700 (the user's data is nobody else's);
// directories that exist keep their mode. True when it is a directory afterwards.
bool MakePrivateDirectories(const std::string& path);

// True when files made in the folder are for its whole group: the folder is setgid and
// group-writable, as the till's folder the package makes (root:storno, mode 2775).
bool IsGroupSharedFolder(const std::string& path);

// Makes and opens a new file as ::open(path, flags | O_CREAT | O_EXCL, 0644) does, except that in a
// group-shared folder the file is made 0660 whatever the umask: every member of the group must
// write what one of them made (a umask of 022 would leave it to its maker), and the setgid folder
// gives it the group. The descriptor, or -1 with errno.
int OpenNewFile(const std::string& path, int flags);

// Appends the bytes to the file, made when missing, and closes it again; false when it could not
// be opened or written whole. *sizeAfter (when given) receives the size the file reached.
bool AppendToFile(const std::string& path, const std::string& bytes, uint64_t* sizeAfter);

// Gives the file `from` the name `to` unless `to` exists already; true when it was moved.
bool MoveFileIfAbsent(const std::string& from, const std::string& to);

// Makes one folder (its parent must exist) readable by everyone, as the log folder beside a
// portable executable has always been; true when it is a folder afterwards.
bool MakeDirectory(const std::string& path);

}  // namespace platform
