/*
 * Carries out the register's file operations with POSIX calls, turning each failure into
 * std::system_error with errno and the path. LookAt reads identity and size through stat.
 * CreateFileBeside retries random names until one is free. RenameIfAbsent tries renameat2 with
 * RENAME_NOREPLACE first and falls back to link and unlink. After a name is placed, the folder
 * holding it is synced so the new entry survives a crash.
 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/Files.h"
#include "platform/Identity.h"
#include "register/RegisterFileSystem.h"

namespace refreg {

namespace {

// Reads errno at the moment of the call, so callers keep errno unchanged between the failing call
// and this one.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path);
}

void SyncFolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  // A bare file name has an empty parent path, and it resolves in the current folder, so "." is
  // synced.
  const std::string name = folder.empty() ? "." : folder;
  const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open the folder", name);
  const int rc = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  // close may overwrite errno; restoring it makes Fail report fsync's error rather than close's.
  errno = error;
  if (rc != 0) Fail("cannot sync the folder", name);
}

// link() and unlink(): for file systems without renameat2's RENAME_NOREPLACE. The link fails
// with EEXIST when the name is taken, as the rename would.
bool LinkIfAbsent(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return false;
    Fail("cannot link " + from + " to", to);
  }
  ::unlink(from.c_str());
  return true;
}

}  // namespace

std::optional<FileFacts> LookAt(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links; any failure, not only a missing file, reads as nothing there.
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  FileFacts facts;
  facts.Identity.Volume = static_cast<uint64_t>(st.st_dev);
  facts.Identity.Index = static_cast<uint64_t>(st.st_ino);
  facts.Size = static_cast<uint64_t>(st.st_size);
  facts.Regular = S_ISREG(st.st_mode);
  return facts;
}

std::string CreateFileBeside(const std::string& path) {
  // Only a name collision (EEXIST) retries: tries 0 through 10 give eleven names, and the eleventh
  // collision fails, as does any other error at once.
  for (int tries = 0;; ++tries) {
    const std::string name = path + ".new-" + platform::RandomHex(16);
    // 0644 as SQLite makes its files, less the umask; 0660 in a till's shared folder, so that
    // every operator of the till can write the one register.
    const int fd = platform::OpenNewFile(name, O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    if (errno != EEXIST || tries == 10) Fail("cannot create", name);
  }
}

void SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open", path);
  const int rc = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  errno = error;
  if (rc != 0) Fail("cannot sync", path);
}

bool RenameIfAbsent(const std::string& from, const std::string& to) {
  bool placed = true;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return false;
    // Only these codes, which a kernel or file system without RENAME_NOREPLACE returns, lead to
    // the link fallback; anything else fails.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
      Fail("cannot rename " + from + " to", to);
    }
    placed = LinkIfAbsent(from, to);
  }
  // Syncing the folder makes the new name durable; nothing is synced when the name was taken.
  if (placed) SyncFolderOf(to);
  return placed;
}

void RemoveQuietly(const std::string& path) noexcept {
  ::unlink(path.c_str());
}

}  // namespace refreg
