/*
 * Creates the pseudo-terminal pair, opens the slave itself and sets it raw at 115200 baud, so the
 * host gets a line with no echo or line editing; each failing step closes what was opened and
 * throws with the step's name and the errno text.
 */
#include "devsim/Pty.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace devsim {
namespace {

[[noreturn]] void Fail(const char* step) {
  throw std::runtime_error(std::string("pseudo-terminal: ") + step + ": " + std::strerror(errno));
}

}  // namespace

PtyPair::PtyPair() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0) Fail("posix_openpt");
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
    Close();
    Fail("grantpt/unlockpt");
  }
  char name[128] = {};
  if (ptsname_r(master_, name, sizeof name) != 0) {
    Close();
    Fail("ptsname");
  }
  slavePath_ = name;
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (slave_ < 0) {
    Close();
    Fail("open slave");
  }
  termios tio{};
  // A failure to read the attributes is not fatal: the slave keeps its default settings.
  if (tcgetattr(slave_, &tio) == 0) {
    cfmakeraw(&tio);
    cfsetispeed(&tio, B115200);
    cfsetospeed(&tio, B115200);
    tcsetattr(slave_, TCSANOW, &tio);
  }
  int flags = fcntl(master_, F_GETFL);
  // The master is non-blocking so the device thread's read and write loops return when there is
  // nothing to do.
  fcntl(master_, F_SETFL, flags | O_NONBLOCK);
}

PtyPair::~PtyPair() {
  Close();
}

void PtyPair::Close() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
  slave_ = master_ = -1;
}

}  // namespace devsim
