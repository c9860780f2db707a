/*
 * Reads and replaces a settings file through Win32. Reading sorts the outcome into read, missing,
 * not regular, too large or failed, and holds the size limit both before and during the read.
 * Replacing writes a fresh temporary file beside the target, flushes it and moves it over the
 * target; on any failure it deletes the temporary file.
 */
#include <windows.h>

#include <algorithm>

#include "platform/Identity.h"
#include "platform/ProfileFile.h"
#include "platform/win32/SystemMessage.h"
#include "platform/win32/WinHandle.h"

namespace platform {
namespace {

using Handle = WinHandle;

// A missing file or folder is kMissing with no text; any other error carries the system's message.
ProfileRead Failure(DWORD error) {
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
    return {ProfileRead::kMissing, ""};
  return {ProfileRead::kFailed, win32::SystemMessage(error)};
}

bool WriteAll(HANDLE h, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    // Chunks of at most 1 MiB keep each count within a DWORD.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    // A write that moves nothing counts as failure, or the loop would never end.
    if (!WriteFile(h, bytes.data() + done, chunk, &n, nullptr) || n == 0) return false;
    done += n;
  }
  return true;
}

}  // namespace

ProfileRead ReadProfileFile(const std::string& path, std::string* content) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Failure(GetLastError());
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {ProfileRead::kNotRegular, ""};
  Handle file(CreateFileA(path.c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return Failure(GetLastError());
  // A device or a pipe under the file's name is no settings file.
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) return {ProfileRead::kNotRegular, ""};
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size)) return Failure(GetLastError());
  // The read loop checks again, since the file can grow after its size is taken.
  if (size.QuadPart > kMaxProfileBytes) return {ProfileRead::kTooLarge, ""};
  // A null content only asks whether the file could be read.
  if (content == nullptr) return {ProfileRead::kRead, ""};
  content->clear();
  char chunk[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.Get(), chunk, sizeof chunk, &n, nullptr)) return Failure(GetLastError());
    if (n == 0) return {ProfileRead::kRead, ""};
    if (static_cast<long long>(content->size()) + n > kMaxProfileBytes)
      return {ProfileRead::kTooLarge, ""};
    content->append(chunk, n);
  }
}

bool ReplaceProfileFile(const std::string& path, const std::string& content) {
  const std::string temp = path + ".tmp" + RandomHex(8);
  bool written = false;
  {
    // CREATE_NEW makes a name already taken fail instead of being overwritten; the handle closes
    // at the block's end, before the move.
    Handle file(CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return false;
    written = WriteAll(file.Get(), content) && FlushFileBuffers(file.Get());
  }
  if (!written || !MoveFileExA(temp.c_str(), path.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace platform
