/*
 * Carries out the POSIX side of the program's file handling. It finds the settings, state and till
 * folders from environment variables and the user database, and tells whether the executable lies
 * in an installed layout. It also reports in words why a folder or file cannot be written. Folders
 * and files are made with modes chosen by whether their folder is private or group-shared. The
 * helpers work on plain "/" paths and keep no state between calls.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder part of a path: "" for a bare name and "/" for a name at the root, so "/usr/bin"
// gives "/usr" and "/bin" gives "/".
std::string ParentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LastPart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// $HOME, else the account's home from the user database (a service started without HOME).
std::string HomeDirectory() {
  if (std::string home = Environment("HOME"); !home.empty()) return home;
  // getpwuid_r writes the entry's strings into this buffer; if it is too small the call fails and
  // the function falls back to ".".
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr && *found->pw_dir != '\0')
    return found->pw_dir;
  return ".";
}

// The account's name for messages to an administrator ("uid N" when it has none).
std::string UserName() {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_name != nullptr && *found->pw_name != '\0')
    return found->pw_name;
  return "uid " + std::to_string(::getuid());
}

std::string DeniedTo(int error) {
  return "is not writable by user " + UserName() + " (" + std::strerror(error) + ")";
}

// The XDG base directory named by the variable when it is absolute, else HOME/fallback.
std::string BaseDirectory(const char* variable, const char* fallback) {
  const std::string value = Environment(variable);
  // A relative value is skipped, so XDG_CONFIG_HOME=cfg still gives HOME/.config.
  if (!value.empty() && value[0] == '/') return value;
  return HomeDirectory() + "/" + fallback;
}

}  // namespace

const char* const kPathSeparators = "/";
const char kPathSeparator = '/';

bool IsExistingFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsInstalledExecutable(const std::string& exePath) {
  const std::string bin = ParentOf(exePath);
  // For /usr/bin/storno the folder is /usr/bin and the prefix /usr, checked for /usr/share/storno;
  // /bin/storno gives the prefix "/", checked as /share/storno rather than //share/storno.
  if (LastPart(bin) != "bin") return false;
  const std::string prefix = ParentOf(bin);
  return !prefix.empty() && IsDirectory((prefix == "/" ? "" : prefix) + "/share/storno");
}

std::string UserConfigDirectory() {
  return BaseDirectory("XDG_CONFIG_HOME", ".config") + "/storno";
}

std::string UserStateDirectory() {
  return BaseDirectory("XDG_STATE_HOME", ".local/state") + "/storno";
}

std::string MachineStateDirectory() {
  const std::string value = Environment("STORNO_STATE_DIR");
  return value.empty() ? "/var/lib/storno" : value;
}

std::string FolderWriteProblem(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return "does not exist";
  if (!S_ISDIR(st.st_mode)) return "is not a folder";
  // Making a file needs write and search rights on the folder; access() answers for this user
  // with all of its groups, as the open will be judged.
  if (::access(path.c_str(), W_OK | X_OK) != 0) return DeniedTo(errno);
  return "";
}

std::string FileWriteProblem(const std::string& path) {
  // A missing file is no problem, since it will be made; F_OK is asked first so that absence is
  // not reported as denial.
  if (::access(path.c_str(), F_OK) != 0) return "";
  if (::access(path.c_str(), R_OK | W_OK) != 0) return DeniedTo(errno);
  return "";
}

bool MakePrivateDirectories(const std::string& path) {
  // An empty path gives false; an existing directory gives true and keeps its mode.
  if (path.empty() || IsDirectory(path)) return IsDirectory(path);
  const std::string parent = ParentOf(path);
  // Parents are made first, from the top down; the recursion stops at a bare name, which has no
  // parent, or at the first folder that exists.
  if (!parent.empty() && !MakePrivateDirectories(parent)) return false;
  // EEXIST is accepted because the folder may have been made meanwhile; the final check still
  // refuses a file of that name.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsDirectory(path);
}

bool IsGroupSharedFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISGID) != 0 &&
         (st.st_mode & S_IWGRP) != 0;
}

int OpenNewFile(const std::string& path, int flags) {
  const std::string folder = ParentOf(path);
  // A bare name lies in the working folder, so "." is checked for it.
  const bool shared = IsGroupSharedFolder(folder.empty() ? "." : folder);
  // O_EXCL makes the call fail when the name exists, so an existing file is never opened as new.
  const int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, shared ? 0660 : 0644);
  // The mode given to open() passes through the umask; fchmod's does not.
  if (fd >= 0 && shared && ::fchmod(fd, 0660) != 0) {
    // errno is saved before close and unlink can change it, and restored so the caller sees why
    // fchmod failed.
    const int error = errno;
    ::close(fd);
    ::unlink(path.c_str());
    errno = error;
    return -1;
  }
  return fd;
}

bool AppendToFile(const std::string& path, const std::string& bytes, uint64_t* sizeAfter) {
  if (sizeAfter != nullptr) *sizeAfter = 0;
  // Here the mode is left to the umask; O_APPEND puts each write at the end of the file as it
  // stands.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // One write only: a short or failed write makes the result false, though any bytes it did write
  // stay in the file.
  const ssize_t written = ::write(fd, bytes.data(), bytes.size());
  struct stat st {};
  // The size is read through the open descriptor, so it is that of the file just appended to.
  if (sizeAfter != nullptr && ::fstat(fd, &st) == 0) *sizeAfter = static_cast<uint64_t>(st.st_size);
  ::close(fd);
  return written == static_cast<ssize_t>(bytes.size());
}

bool MoveFileIfAbsent(const std::string& from, const std::string& to) {
  // RENAME_NOREPLACE makes the check for `to` and the move one step, so a file made at `to` in
  // between is not overwritten.
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

bool MakeDirectory(const std::string& path) {
  // A failed mkdir still counts when the folder already exists; a file of that name does not.
  return ::mkdir(path.c_str(), 0755) == 0 || IsDirectory(path);
}

}  // namespace platform
