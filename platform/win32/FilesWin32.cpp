#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdlib>

#include "platform/Files.h"
#include "platform/Identity.h"
#include "platform/win32/SystemMessage.h"

// Windows places: settings in %APPDATA%\storno; the log, the register and the desk's identity
// machine-wide in %ProgramData%\storno, one register per till whoever is logged in. The installed
// layout is told by the marker file the installer writes beside the executable.

namespace platform {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

DWORD Attributes(const std::string& path) {
  return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path.c_str());
}

bool IsDirectory(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ParentOf(const std::string& path) {
  const auto slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return "";
  // "C:\" and "\" are their own parents' ends.
  if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

std::string DeniedTo(DWORD error) {
  return "is not writable by user " + OsUserName() + " (" + win32::SystemMessage(error) + ")";
}

std::string ProgramData() {
  std::string dir = Environment("ProgramData");
  if (dir.empty()) dir = Environment("ALLUSERSPROFILE");
  return dir.empty() ? std::string("C:\\ProgramData") : dir;
}

}  // namespace

const char* const kPathSeparators = "\\/";
const char kPathSeparator = '\\';

bool IsExistingFile(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsInstalledExecutable(const std::string& exePath) {
  const std::string dir = ParentOf(exePath);
  return !dir.empty() && IsExistingFile(dir + "\\" + kInstalledMarker);
}

std::string UserConfigDirectory() {
  std::string appData = Environment("APPDATA");
  if (appData.empty()) appData = Environment("USERPROFILE") + "\\AppData\\Roaming";
  return appData + "\\storno";
}

std::string UserStateDirectory() {
  return ProgramData() + "\\storno";
}

std::string MachineStateDirectory() {
  const std::string value = Environment("STORNO_STATE_DIR");
  return value.empty() ? ProgramData() + "\\storno" : value;
}

std::string FolderWriteProblem(const std::string& path) {
  const DWORD a = Attributes(path);
  if (a == INVALID_FILE_ATTRIBUTES) return "does not exist";
  if (!(a & FILE_ATTRIBUTE_DIRECTORY)) return "is not a folder";
  // The folder's access list decides, with every group of the user: ask it by making a file.
  const std::string probe = path + "\\.storno-write-" + RandomHex(8);
  const HANDLE h = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return DeniedTo(GetLastError());
  CloseHandle(h);
  return "";
}

std::string FileWriteProblem(const std::string& path) {
  if (Attributes(path) == INVALID_FILE_ATTRIBUTES) return "";
  const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Held open without sharing by another program is no lack of rights.
    return error == ERROR_SHARING_VIOLATION ? "" : DeniedTo(error);
  }
  CloseHandle(h);
  return "";
}

bool MakePrivateDirectories(const std::string& path) {
  if (path.empty() || IsDirectory(path)) return IsDirectory(path);
  const std::string parent = ParentOf(path);
  if (!parent.empty() && parent != path && !MakePrivateDirectories(parent)) return false;
  // The new folder inherits its parent's access list: private under %APPDATA%, the till's own
  // under %ProgramData%.
  if (!CreateDirectoryA(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    return false;
  return IsDirectory(path);
}

bool MakeDirectory(const std::string& path) {
  return CreateDirectoryA(path.c_str(), nullptr) || IsDirectory(path);
}

bool IsGroupSharedFolder(const std::string&) {
  // Sharing on Windows is the folder's access list, inherited by every file made in it.
  return false;
}

int OpenNewFile(const std::string& path, int flags) {
  return ::_open(path.c_str(), flags | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                 _S_IREAD | _S_IWRITE);
}

bool AppendToFile(const std::string& path, const std::string& bytes, uint64_t* sizeAfter) {
  if (sizeAfter != nullptr) *sizeAfter = 0;
  const HANDLE h = CreateFileA(path.c_str(), FILE_APPEND_DATA,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  LARGE_INTEGER size{};
  if (sizeAfter != nullptr && GetFileSizeEx(h, &size))
    *sizeAfter = static_cast<uint64_t>(size.QuadPart);
  CloseHandle(h);
  return ok;
}

bool MoveFileIfAbsent(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace platform
