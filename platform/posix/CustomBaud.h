#pragma once

namespace platform::posix {

// Sets, or reads back, a bit rate that has no Bxxx constant (14400, 56000, ...) through the
// kernel's free-rate interface. Return 0 or the error number.
int SetCustomBaudRate(int fd, int rate);
int GetBaudRate(int fd, int* rate);

}  // namespace platform::posix
