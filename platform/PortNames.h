#pragma once

// The map from port names ("COM7") to devices. A port named COMn is, in this order:
//   1. the entry "comn" of the port directory, a symbolic link to any tty device;
//   2. COM1..COM32 -> /dev/ttyS0..31, COM33..COM64 -> /dev/ttyUSB0..31,
//      COM65..COM96 -> /dev/ttyACM0..31.
// The port directory is $STORNO_PORTS when set; else, for an installed executable (Files.h),
// "ports" in the user's settings folder (~/.config/storno/ports); else "ports" beside the
// executable.
// Any other name (a path, "..", anything but COM and a number) maps to nothing.
// On Windows COMn is the device's own name, opened as "\\.\COMn" (posix/PortNamesPosix.cpp and
// win32/PortNamesWin32.cpp hold the two maps).

#include <string>

namespace platform {

// The number n of a name "COMn" (letters in any case, n from 1 to 255 without leading zero);
// 0 for any other name.
int PortNumberOfName(const std::string& name);

// The directory of port links in force for the running executable.
std::string PortDirectory();

// The directory of port links for an executable at exePath ("." for a bare name).
std::string PortDirectoryFor(const std::string& exePath);

// The device of a default-map port number, under devRoot ("/dev"): "" when n has none.
std::string DefaultPortDevice(int number, const std::string& devRoot = "/dev");

// The device path a port name opens: the port directory's link when there is one, else the
// default map; "" for a name that is not COMn.
std::string PortDevicePath(const std::string& name);

}  // namespace platform
