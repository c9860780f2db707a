#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace refreg {

// The few file-system calls the SQLite register needs beyond SQLite itself, behind one small
// seam: POSIX here, and on Windows the volume serial number and file index in place of the
// device and inode.

// Which file a path names: two paths name the same file when these are equal.
struct FileIdentity {
  uint64_t Volume = 0;  // the device (POSIX)
  uint64_t Index = 0;   // the inode (POSIX)
  bool operator==(const FileIdentity&) const = default;
};

struct FileFacts {
  FileIdentity Identity;
  uint64_t Size = 0;
  bool Regular = false;  // a plain file, not a folder or a device
};

// What `path` names now, following symbolic links; nothing when it names nothing (or cannot be
// looked at).
std::optional<FileFacts> LookAt(const std::string& path);

// A new, empty file of its own beside `path` ("<path>.new-<16 hex digits>"), made with the
// register's permissions; its name. Throws std::system_error when it cannot be made.
std::string CreateFileBeside(const std::string& path);

// Makes the file's bytes durable. Throws std::system_error.
void SyncFile(const std::string& path);

// Gives the file `from` the name `to` when `to` names nothing, atomically, and makes the new
// name durable; `from` is then gone. Returns false, changing nothing, when `to` exists already.
// Throws std::system_error for any other failure.
bool RenameIfAbsent(const std::string& from, const std::string& to);

// Removes the file; never throws (what is left is a stray file beside the register, no harm).
void RemoveQuietly(const std::string& path) noexcept;

}  // namespace refreg
