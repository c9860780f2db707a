/*
 * Opens a pseudo-terminal master and exposes its slave as a COM symlink in a fresh temporary
 * directory, which STORNO_PORTS names while the object lives; the test plays the device on the
 * master. Renew swaps in a new master and re-points the same link, and the destructor undoes all
 * three.
 */
#include "PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

void PtyPair::OpenMaster() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
    throw std::runtime_error("no pseudo-terminal");
  slavePath_ = ptsname(master_);
}

void PtyPair::Renew() {
  CloseMaster();
  OpenMaster();
  Link(std::stoi(comName_.substr(3)), slavePath_);
}

PtyPair::PtyPair(int comNumber) {
  OpenMaster();
  char tmpl[] = "/tmp/serial-ports-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) throw std::runtime_error("no temporary directory");
  dir_ = tmpl;
  comName_ = "COM" + std::to_string(comNumber);
  Link(comNumber, slavePath_);
  setenv("STORNO_PORTS", dir_.c_str(), 1);
}

PtyPair::~PtyPair() {
  unsetenv("STORNO_PORTS");
  CloseMaster();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void PtyPair::Link(int comNumber, const std::string& target) {
  const std::string link = dir_ + "/com" + std::to_string(comNumber);
  // symlink fails on an existing name, so any old link, such as the one Renew replaces, is removed
  // first.
  unlink(link.c_str());
  if (symlink(target.c_str(), link.c_str()) != 0) throw std::runtime_error("no link");
}

void PtyPair::Write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) throw std::runtime_error("far end write failed");
    done += static_cast<size_t>(n);
  }
}

std::string PtyPair::Read(size_t count, int timeoutMs) {
  std::string out;
  while (out.size() < count) {
    pollfd p{master_, POLLIN, 0};
    // The timeout restarts at each poll, so a slow trickle can wait past timeoutMs; a silent
    // timeoutMs returns a short string.
    if (poll(&p, 1, timeoutMs) <= 0) break;
    char buf[4096];
    const ssize_t n = ::read(master_, buf, std::min(sizeof buf, count - out.size()));
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

void PtyPair::CloseMaster() {
  if (master_ >= 0) ::close(master_);
  // Setting -1 makes a later close a no-op, including the destructor's after an explicit
  // CloseMaster.
  master_ = -1;
}
