#include "platform/posix/PosixSerialBackend.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/Clock.h"
#include "platform/PortNames.h"
#include "platform/posix/CustomBaud.h"

namespace platform {

std::unique_ptr<SerialBackend> MakePosixSerialBackend() {
  return std::make_unique<posix::PosixSerialBackend>();
}

std::unique_ptr<SerialBackend> MakeSystemSerialBackend() {
  return MakePosixSerialBackend();
}

namespace posix {
namespace {

struct SpeedEntry {
  int rate;
  speed_t code;
};
constexpr SpeedEntry kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600}};

bool StandardSpeed(int rate, speed_t* code) {
  for (const SpeedEntry& e : kSpeeds) {
    if (e.rate == rate) {
      *code = e.code;
      return true;
    }
  }
  return false;
}

// Pseudo-terminal slaves (Unix98 majors 136..143, and the old BSD ones, major 3).
bool IsPseudoTerminal(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned m = major(st.st_rdev);
  return (m >= 136 && m <= 143) || m == 3;
}

// A device without modem lines (a pseudo-terminal) answers so; that is no failure.
bool NoModemLines(int err) {
  return err == ENOTTY || err == EINVAL;
}

tcflag_t DataBitsFlag(int bits) {
  switch (bits) {
    case 5:
      return CS5;
    case 6:
      return CS6;
    case 7:
      return CS7;
    default:
      return CS8;
  }
}

tcflag_t ParityFlags(int parity) {
  switch (parity) {
    case 1:
      return PARENB | PARODD;
    case 2:
      return PARENB;
    case 3:
      return PARENB | PARODD | CMSPAR;
    case 4:
      return PARENB | CMSPAR;
    default:
      return 0;
  }
}

constexpr tcflag_t kFramingFlags = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

bool ReadCounters(int fd, LineCounters* c) {
  serial_icounter_struct ic{};
  if (ioctl(fd, TIOCGICOUNT, &ic) != 0) return false;
  *c = LineCounters{ic.frame, ic.parity, ic.overrun, ic.brk, ic.buf_overrun};
  return true;
}

// The epoll readiness that carries the events of mask: received characters, line errors, breaks
// and a filling queue show as input (errors and breaks ride on the byte that carries them);
// transmit-empty as output. Modem-line changes have no readiness of their own.
uint32_t Interest(uint16_t mask) {
  uint32_t interest = 0;
  if (mask & (kEvRxChar | kEvErr | kEvBreak | kEvRx80Full)) interest |= EPOLLIN | EPOLLPRI;
  if (mask & kEvTxEmpty) interest |= EPOLLOUT;
  return interest;
}

bool SteadyClockInForce() {
  return &CurrentClock() == &SteadyClock();
}

size_t DropNulls(char* p, size_t n) {
  return static_cast<size_t>(std::remove(p, p + n, '\0') - p);
}

}  // namespace

PosixSerialBackend::~PosixSerialBackend() {
  Close();
}

int PosixSerialBackend::Open(const std::string& portName) {
  const std::string path = PortDevicePath(portName);
  if (path.empty()) return ENOENT;
  const int err = OpenDevice(path);
  if (err != 0) return err;
  stopFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (stopFd_ < 0) {
    const int e = errno;
    Close();
    return e;
  }
  return 0;
}

int PosixSerialBackend::OpenDevice(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  termios t{};
  if (tcgetattr(fd, &t) != 0) {
    const int e = errno;
    ::close(fd);
    return e;
  }
  // The lock first: TIOCEXCL does not stop a privileged opener, flock does. A refused lock
  // leaves the other holder's TIOCEXCL alone.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno == EWOULDBLOCK ? EBUSY : errno;
    ::close(fd);
    return e;
  }
  if (ioctl(fd, TIOCEXCL) != 0) {
    const int e = errno;
    flock(fd, LOCK_UN);
    ::close(fd);
    return e;
  }
  fd_ = fd;
  isPty_ = IsPseudoTerminal(fd);
  // A device without error counters (a pseudo-terminal) is not asked again on every read.
  hasCounters_ = ReadCounters(fd_, &errorsSeen_);
  eventsSeen_ = errorsSeen_;
  return 0;
}

void PosixSerialBackend::Close() {
  ReleaseEvents();
  if (fd_ < 0) return;
  // The kernel keeps TIOCEXCL until the tty's last descriptor closes; another holder (the far
  // end's process) would otherwise keep every later opener out.
  ioctl(fd_, TIOCNXCL);
  flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

// The event wait belongs to one opening: the next one starts with a fresh stop signal, a fresh
// epoll set and no stop pending, or its monitor would end at once and the old descriptors leak.
// The monitor has ended before the port closes the device (or, closing from inside its own
// dispatch, finds the epoll set gone and ends), so nobody waits on these any more.
void PosixSerialBackend::ReleaseEvents() {
  std::lock_guard<std::mutex> lock(eventsMutex_);
  if (epollFd_ >= 0) ::close(epollFd_);
  if (stopFd_ >= 0) ::close(stopFd_);
  epollFd_ = -1;
  stopFd_ = -1;
  eventMask_ = 0;
  waitArmed_ = false;
  deviceWatched_ = false;
  stopped_ = false;
}

int PosixSerialBackend::SetQueueSizes(int32_t inputSize, int32_t outputSize) {
  if (fd_ < 0) return EBADF;
  // The tty layer keeps queues of its own size; the input size still tells when the receive
  // queue counts as 80 % full.
  (void)outputSize;
  inputSize_ = inputSize;
  return 0;
}

int PosixSerialBackend::SetLineSettings(const SerialLineSettings& s) {
  if (fd_ < 0) return EBADF;
  if (s.baudRate <= 0) return EINVAL;
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return errno;
  cfmakeraw(&t);
  t.c_cflag &= ~(kFramingFlags | CRTSCTS);
  t.c_cflag |= CLOCAL | CREAD | DataBitsFlag(s.dataBits) | ParityFlags(s.parity);
  if (s.stopBits != 0) t.c_cflag |= CSTOPB;
  if (s.outCtsFlow || s.rtsControl == 2) t.c_cflag |= CRTSCTS;
  t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK | ISTRIP);
  if (s.parityCheck) t.c_iflag |= INPCK;
  if (s.xonXoffOut) t.c_iflag |= IXON;
  if (s.xonXoffIn) t.c_iflag |= IXOFF;
  t.c_cc[VSTART] = static_cast<cc_t>(s.xonChar);
  t.c_cc[VSTOP] = static_cast<cc_t>(s.xoffChar);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  speed_t code = B9600;
  const bool standard = StandardSpeed(s.baudRate, &code);
  if (standard) {
    cfsetispeed(&t, code);
    cfsetospeed(&t, code);
  }
  // The C library reports EINVAL when the device kept other framing than asked for; on a
  // pseudo-terminal the read-back below decides.
  if (tcsetattr(fd_, TCSANOW, &t) != 0 && !(errno == EINVAL && isPty_)) return errno;
  if (!standard) {
    if (const int err = SetCustomBaudRate(fd_, s.baudRate); err != 0) return err;
  }
  // Read the settings back: the driver may have refused some silently.
  termios back{};
  if (tcgetattr(fd_, &back) != 0) return errno;
  const tcflag_t wanted = t.c_cflag & kFramingFlags;
  const tcflag_t got = back.c_cflag & kFramingFlags;
  // A pseudo-terminal always keeps 8 data bits and no parity.
  const bool ptyFraming = isPty_ && got == (CS8 | (wanted & CSTOPB));
  if (got != wanted && !ptyFraming) return EINVAL;
  int rate = 0;
  if (GetBaudRate(fd_, &rate) == 0 && rate != s.baudRate) return EINVAL;
  discardNull_ = s.discardNull;
  return SetModemLines(s);
}

int PosixSerialBackend::SetModemLines(const SerialLineSettings& s) {
  int dtr = TIOCM_DTR;
  int rts = TIOCM_RTS;
  if (ioctl(fd_, s.dtrControl == 0 ? TIOCMBIC : TIOCMBIS, &dtr) != 0 && !NoModemLines(errno))
    return errno;
  if (s.rtsControl == 2) return 0;  // the driver drives RTS itself under CRTSCTS
  if (ioctl(fd_, s.rtsControl == 0 ? TIOCMBIC : TIOCMBIS, &rts) != 0 && !NoModemLines(errno))
    return errno;
  return 0;
}

int PosixSerialBackend::SetTimeouts(const SerialTimeouts& timeouts) {
  if (fd_ < 0) return EBADF;
  timeouts_ = timeouts;
  return 0;
}

int PosixSerialBackend::WaitReady(short events, int64_t waitMs) {
  pollfd p{fd_, events, 0};
  const bool steady = SteadyClockInForce();
  // On a clock of the test's own the time passes on that clock: look once, then let it sleep.
  int timeout = steady || waitMs < 0 ? static_cast<int>(std::min<int64_t>(waitMs, INT_MAX)) : 0;
  int r;
  do {
    r = poll(&p, 1, timeout);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return errno;
  if (r == 0) {
    if (!steady) CurrentClock().SleepMs(waitMs);
    return 0;
  }
  if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & events)) return EIO;
  return 0;
}

int PosixSerialBackend::Read(void* buffer, int32_t count, int32_t* done) {
  *done = 0;
  if (fd_ < 0) return EBADF;
  char* p = static_cast<char*>(buffer);
  SerialReadRule rule(timeouts_, count, CurrentClock().NowMs());
  int32_t got = 0;
  while (got < count) {
    const ssize_t n = ::read(fd_, p + got, static_cast<size_t>(count - got));
    if (n > 0) {
      const size_t kept = discardNull_ ? DropNulls(p + got, static_cast<size_t>(n)) : n;
      got += static_cast<int32_t>(kept);
      *done = got;
      if (kept > 0) {
        rule.BytesArrived(CurrentClock().NowMs());
      } else if (rule.WaitMs(CurrentClock().NowMs()) == 0) {
        break;  // only dropped NUL bytes keep coming: the time-outs still end the read
      }
      continue;
    }
    if (n == 0) return EIO;  // end of file on a tty: the line hung up
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return errno;
    const int64_t wait = rule.WaitMs(CurrentClock().NowMs());
    if (wait == 0) break;
    if (const int err = WaitReady(POLLIN, wait); err != 0) return err;
  }
  return 0;
}

int PosixSerialBackend::Write(const void* buffer, int32_t count, int32_t* done) {
  *done = 0;
  if (fd_ < 0) return EBADF;
  const char* p = static_cast<const char*>(buffer);
  SerialWriteRule rule(timeouts_, count, CurrentClock().NowMs());
  int32_t sent = 0;
  while (sent < count) {
    const ssize_t n = ::write(fd_, p + sent, static_cast<size_t>(count - sent));
    if (n > 0) {
      sent += static_cast<int32_t>(n);
      *done = sent;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return errno;
    const int64_t wait = rule.WaitMs(CurrentClock().NowMs());
    if (wait == 0) break;
    if (const int err = WaitReady(POLLOUT, wait); err != 0) return err;
  }
  return 0;
}

int PosixSerialBackend::Purge(bool input, bool output) {
  if (fd_ < 0) return EBADF;
  if (!input && !output) return 0;
  const int which = input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH;
  return tcflush(fd_, which) == 0 ? 0 : errno;
}

int PosixSerialBackend::QueueStatus(int32_t* inputCount, uint32_t* lineErrors) {
  *inputCount = 0;
  *lineErrors = 0;
  if (fd_ < 0) return EBADF;
  int n = 0;
  if (ioctl(fd_, FIONREAD, &n) != 0) return errno;
  *inputCount = n;
  LineCounters now;
  if (hasCounters_ && ReadCounters(fd_, &now)) {
    std::lock_guard<std::mutex> lock(countersMutex_);
    if (now.frame != errorsSeen_.frame) *lineErrors |= kLineFrame;
    if (now.parity != errorsSeen_.parity) *lineErrors |= kLineParity;
    if (now.overrun != errorsSeen_.overrun) *lineErrors |= kLineOverrun;
    if (now.brk != errorsSeen_.brk) *lineErrors |= kLineBreak;
    if (now.bufOverrun != errorsSeen_.bufOverrun) *lineErrors |= kLineRxOver;
    errorsSeen_ = now;
  }
  return 0;
}

int PosixSerialBackend::ModemStatus(SerialModemSignals* signals) {
  *signals = SerialModemSignals{};
  if (fd_ < 0) return EBADF;
  int bits = 0;
  if (ioctl(fd_, TIOCMGET, &bits) != 0) return NoModemLines(errno) ? 0 : errno;
  signals->cts = bits & TIOCM_CTS;
  signals->dsr = bits & TIOCM_DSR;
  signals->ring = bits & TIOCM_RNG;
  signals->rlsd = bits & TIOCM_CAR;
  return 0;
}

// The device joins the epoll set here once, even with an empty mask, so that a later re-arm is a
// plain EPOLL_CTL_MOD, which needs no new kernel memory and cannot be refused. With no interest
// the kernel still reports a hang-up, once: the wait then drops the device (DeviceEvents).
int PosixSerialBackend::StartEvents(uint16_t mask) {
  if (fd_ < 0 || stopFd_ < 0) return EBADF;
  std::lock_guard<std::mutex> lock(eventsMutex_);
  eventMask_ = mask;
  if (epollFd_ < 0) epollFd_ = epoll_create1(EPOLL_CLOEXEC);
  if (epollFd_ < 0) return errno;
  epoll_event stop{};
  stop.events = EPOLLIN;
  stop.data.fd = stopFd_;
  if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, stopFd_, &stop) != 0) return errno;
  if (const int err = ArmLocked(mask); err != 0) return err;
  waitArmed_ = true;
  return 0;
}

int PosixSerialBackend::SetEventMask(uint16_t mask) {
  std::lock_guard<std::mutex> lock(eventsMutex_);
  eventMask_ = mask;
  return waitArmed_ ? ArmLocked(mask) : 0;
}

// Edge-triggered: arming re-checks the device, so bytes already waiting when received characters
// become wanted are reported at once instead of with the next byte. An unchanged interest is left
// alone, or that re-check would report the same waiting bytes a second time.
int PosixSerialBackend::ArmLocked(uint16_t mask) {
  const uint32_t interest = Interest(mask);
  if (deviceWatched_ && interest == deviceInterest_) return 0;
  epoll_event dev{};
  dev.events = interest | EPOLLET;
  dev.data.fd = fd_;
  const int op = deviceWatched_ ? EPOLL_CTL_MOD : EPOLL_CTL_ADD;
  if (epoll_ctl(epollFd_, op, fd_, &dev) != 0) return errno;
  deviceWatched_ = true;
  deviceInterest_ = interest;
  return 0;
}

void PosixSerialBackend::UnwatchDeviceLocked() {
  if (epollFd_ >= 0 && deviceWatched_ && fd_ >= 0) epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd_, nullptr);
  deviceWatched_ = false;
  waitArmed_ = false;
}

bool PosixSerialBackend::CountersChanged(LineCounters* seen, bool* breakSeen) {
  LineCounters now;
  if (!hasCounters_ || !ReadCounters(fd_, &now)) return false;
  std::lock_guard<std::mutex> lock(countersMutex_);
  *breakSeen = now.brk != seen->brk;
  const bool changed = now.frame != seen->frame || now.parity != seen->parity ||
                       now.overrun != seen->overrun || now.bufOverrun != seen->bufOverrun;
  *seen = now;
  return changed || *breakSeen;
}

uint16_t PosixSerialBackend::DeviceEvents(uint32_t ev) {
  uint16_t bits = 0;
  if (ev & (EPOLLHUP | EPOLLERR)) {
    // The device is gone: stop watching it, and re-arm it no more, so that a standing hang-up
    // cannot make the wait spin; the owner learns of it from its next read or write.
    std::lock_guard<std::mutex> lock(eventsMutex_);
    UnwatchDeviceLocked();
    return 0;
  }
  if (ev & (EPOLLIN | EPOLLPRI)) {
    int n = 0;
    if (ioctl(fd_, FIONREAD, &n) == 0 && n > 0) {
      bits |= kEvRxChar;
      const int64_t size = inputSize_;
      if (size > 0 && static_cast<int64_t>(n) * 10 >= size * 8) bits |= kEvRx80Full;
    }
    bool brk = false;
    if (CountersChanged(&eventsSeen_, &brk)) bits |= kEvErr;
    if (brk) bits |= kEvBreak;
  }
  if (ev & EPOLLOUT) {
    int out = 0;
    if (ioctl(fd_, TIOCOUTQ, &out) == 0 && out == 0) bits |= kEvTxEmpty;
  }
  return bits;
}

int PosixSerialBackend::WaitEvents(uint16_t* events) {
  *events = 0;
  for (;;) {
    if (stopped_ || epollFd_ < 0) return ECANCELED;
    epoll_event ev[2];
    const int n = epoll_wait(epollFd_, ev, 2, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    uint16_t bits = 0;
    for (int i = 0; i < n; ++i) {
      if (ev[i].data.fd == stopFd_) return ECANCELED;
      bits |= DeviceEvents(ev[i].events);
    }
    bits &= eventMask_;
    if (bits != 0) {
      *events = bits;
      return 0;
    }
  }
}

void PosixSerialBackend::StopEvents() {
  stopped_ = true;
  if (stopFd_ >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t w = ::write(stopFd_, &one, sizeof one);
  }
}

void PosixSerialBackend::EndEvents() {
  std::lock_guard<std::mutex> lock(eventsMutex_);
  UnwatchDeviceLocked();
}

}  // namespace posix
}  // namespace platform
