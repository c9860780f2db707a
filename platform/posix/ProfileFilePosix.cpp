/*
 * Reads and replaces profile files on POSIX. Reading opens the file, checks that it is a regular
 * file no larger than kMaxProfileBytes, and reads it in chunks. The size is checked again during
 * the read, so a file that grows after the check is still refused. Replacing writes a temporary
 * file beside the target, syncs it to disk and renames it over the target. Readers therefore see
 * either the old content or the new, never a partial file.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/ProfileFile.h"

namespace platform {
namespace {

// Opens path for reading when it is a regular file of a sane size. Opened without blocking, so
// that a FIFO in its place cannot hold the program; errno says why on failure (EINVAL: not a
// regular file, EFBIG: too large).
int OpenProfile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = EINVAL;
  } else if (st.st_size > kMaxProfileBytes) {
    error = EFBIG;
  }
  if (error == 0) return fd;
  ::close(fd);
  errno = error;
  return -1;
}

// Only kFailed carries text. The three errno values that OpenProfile and the reader set themselves
// map to their own kinds with an empty message.
ProfileRead Failure(int error) {
  switch (error) {
    case ENOENT:
      return {ProfileRead::kMissing, ""};
    case EINVAL:
      return {ProfileRead::kNotRegular, ""};
    case EFBIG:
      return {ProfileRead::kTooLarge, ""};
    default:
      return {ProfileRead::kFailed, std::strerror(error)};
  }
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

ProfileRead ReadProfileFile(const std::string& path, std::string* content) {
  const int fd = OpenProfile(path);
  if (fd < 0) return Failure(errno);
  // A null content only tests that the file would open and pass the checks.
  if (content == nullptr) {
    ::close(fd);
    return {ProfileRead::kRead, ""};
  }
  content->clear();
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    // The size can change after fstat, so the bound is kept while reading. With 10 bytes of room
    // left, a 100-byte chunk returns kTooLarge and keeps nothing.
    if (n > 0 && static_cast<long long>(content->size()) + n > kMaxProfileBytes) {
      ::close(fd);
      return Failure(EFBIG);
    }
    if (n > 0) {
      content->append(chunk, static_cast<size_t>(n));
    } else if (n == 0) {
      ::close(fd);
      return {ProfileRead::kRead, ""};
    } else if (errno != EINTR) {
      const int error = errno;
      ::close(fd);
      return Failure(error);
    }
  }
}

bool ReplaceProfileFile(const std::string& path, const std::string& content) {
  std::string target = path;
  struct stat st {};
  // stat follows symbolic links. canonical then gives the real file, so the rename replaces the
  // linked file and leaves the link in place.
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists) {
    std::error_code ec;
    const auto resolved = std::filesystem::canonical(path, ec);
    if (ec) return false;
    target = resolved.string();
  }
  // The temporary file sits beside the target so that rename stays on one file system. The pid
  // suffix keeps two processes apart.
  const std::string temp = target + ".tmp" + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // A replaced file keeps its permission bits. A new file gets 0644 as reduced by the umask.
  bool ok = (!exists || ::fchmod(fd, st.st_mode & 07777) == 0) && WriteAll(fd, content) &&
            ::fsync(fd) == 0;
  // close comes first so that it runs even after an earlier failure. Its own failure also fails
  // the write.
  ok = ::close(fd) == 0 && ok;
  // On any failure the temporary file is removed and the target is left as it was.
  if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace platform
