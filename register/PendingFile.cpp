/*
 * Keeps pending register updates in a local file of AttemptText lines using POSIX calls. It syncs
 * the data, and the folder whenever an entry is created, renamed or removed. Append adds a line in
 * append mode, Replace rewrites the whole list through a .new file and a rename, and SetAside
 * appends to a separate .refused file. Load reads the file back and repairs only a cut-off last
 * line. Failures surface as RegisterError with the OS's reason.
 */
#include "register/PendingFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "register/AttemptText.h"
#include "register/RefundRegister.h"

namespace refreg {

namespace {

using Kind = RegisterError::Kind;

// Every write failure becomes RegisterError(Write), naming the step that failed and adding the
// reason from errno.
[[noreturn]] void FailWrite(const std::string& path, const std::string& what) {
  throw RegisterError(Kind::Write, "Cannot keep the refund register's pending updates in " + path +
                                       ": " + what + ": " + std::strerror(errno));
}

// Makes a new, renamed or removed entry of the folder durable.
void SyncFolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  // An empty parent means a bare file name, so the current folder is synced.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) FailWrite(path, "open its folder");
  const int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) FailWrite(path, "sync its folder");
}

void WriteAll(int fd, const std::string& bytes, const std::string& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A write interrupted by a signal is retried, and a partial write continues from where it
    // stopped.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      FailWrite(path, "write");
    }
    done += static_cast<size_t>(n);
  }
  // WriteAll owns fd: each failure path closes it before throwing, and the fsync before close puts
  // the bytes on disk before the call returns.
  if (::fsync(fd) != 0) {
    ::close(fd);
    FailWrite(path, "sync");
  }
  if (::close(fd) != 0) FailWrite(path, "close");
}

void AppendDurably(const std::string& path, const std::string& bytes) {
  // Checked before open because O_CREAT hides whether the file is new; only a new file needs its
  // folder entry synced.
  const bool existed = ::access(path.c_str(), F_OK) == 0;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) FailWrite(path, "open");
  WriteAll(fd, bytes, path);
  if (!existed) SyncFolderOf(path);
}

std::string Lines(const std::vector<RefundAttempt>& attempts) {
  std::string text;
  for (const RefundAttempt& a : attempts) text += AttemptLine(a) + "\n";
  return text;
}

}  // namespace

std::vector<RefundAttempt> PendingFile::Load() const {
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) return {};
  std::ifstream in(path_, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The read counts as failed only for an error other than reaching the end of the file.
  if (!in.good() && !in.eof()) {
    throw RegisterError(Kind::Open,
                        "Cannot read the refund register's pending updates in " + path_);
  }
  std::vector<RefundAttempt> attempts;
  size_t start = 0;
  int lineNo = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    ++lineNo;
    // For a last line without '\n', end is npos and substr takes the rest of the text.
    const auto a = ParseAttemptLine(std::string_view(text).substr(start, end - start));
    if (a) attempts.push_back(*a);
    // A last line without its newline is kept if it parses, and the rewrite adds the newline;
    // otherwise it is dropped.
    if (end == std::string::npos) {
      // The last write was cut off: whatever of it is whole counts, the rest never returned.
      Replace(attempts);
      break;
    }
    // A damaged line that ends in a newline was fully written, so it is no crash remnant, and
    // loading stops with its number.
    if (!a) {
      throw RegisterError(Kind::Open, "Cannot read the refund register's pending updates in " +
                                          path_ + ": line " + std::to_string(lineNo) +
                                          " is damaged");
    }
    start = end + 1;
  }
  return attempts;
}

void PendingFile::Append(const RefundAttempt& a) const {
  AppendDurably(path_, AttemptLine(a) + "\n");
}

void PendingFile::Replace(const std::vector<RefundAttempt>& rest) const {
  if (rest.empty()) {
    // A file that is already gone counts as removed. The folder is synced so the removal itself is
    // durable.
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) FailWrite(path_, "remove");
    SyncFolderOf(path_);
    return;
  }
  // Writing beside the file and renaming over it means a crash leaves the old list or the new one,
  // not a mix.
  const std::string next = path_ + ".new";
  const int fd = ::open(next.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) FailWrite(next, "open");
  WriteAll(fd, Lines(rest), next);
  if (::rename(next.c_str(), path_.c_str()) != 0) FailWrite(path_, "rename");
  SyncFolderOf(path_);
}

void PendingFile::SetAside(const std::vector<RefundAttempt>& refused) const {
  // The .refused file is only ever appended to, so refused updates accumulate; an empty list
  // writes nothing.
  if (!refused.empty()) AppendDurably(path_ + ".refused", Lines(refused));
}

}  // namespace refreg
