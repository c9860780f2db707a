#include <windows.h>

#include <system_error>

#include "platform/Identity.h"
#include "platform/win32/WinHandle.h"
#include "register/RegisterFileSystem.h"

// Windows: a file is known by its volume's serial number and its index on that volume, as the
// device and inode number know it on POSIX.

namespace refreg {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                          what + " " + path);
}

using Handle = platform::WinHandle;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

std::optional<FileFacts> LookAt(const std::string& path) {
  // No access asked: the file's facts are readable even while SQLite holds it; the backup
  // semantics let a folder be looked at as well (it is then no regular file).
  Handle file(CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.Valid()) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.Get(), &info)) return std::nullopt;
  FileFacts facts;
  facts.Identity.Volume = info.dwVolumeSerialNumber;
  facts.Identity.Index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  facts.Size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  facts.Regular = !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) &&
                  GetFileType(file.Get()) == FILE_TYPE_DISK;
  return facts;
}

std::string CreateFileBeside(const std::string& path) {
  for (int tries = 0;; ++tries) {
    const std::string name = path + ".new-" + platform::RandomHex(16);
    // The new file inherits the folder's access list, as SQLite's own files do.
    Handle file(CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Valid()) return name;
    const DWORD error = GetLastError();
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || tries == 10)
      Fail("cannot create", name);
  }
}

void SyncFile(const std::string& path) {
  Handle file(CreateFileA(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) Fail("cannot open", path);
  if (!FlushFileBuffers(file.Get())) Fail("cannot sync", path);
}

bool RenameIfAbsent(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move refuses a taken name; write-through makes the new
  // name durable before the call returns.
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
  Fail("cannot rename " + from + " to", to);
}

void RemoveQuietly(const std::string& path) noexcept {
  DeleteFileA(path.c_str());
}

}  // namespace refreg
