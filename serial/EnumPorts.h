#pragma once

// Discovery of the machine's serial ports, as the names the port object accepts ("COM1").
// Linux: the port directory and sysfs (EnumPorts.cpp). Windows: the present devices of the
// "Ports" setup class with their "PortName", then the names of the registry's serial device map
// that the scan did not list (EnumPortsWin32.cpp, MySetupApi.h); the roots say nothing there.

#include <string>
#include <vector>

// Where discovery looks: injectable so that tests can build a machine of their own.
struct TPortDiscoveryRoots {
  std::string SysfsRoot = "/sys";  // the tty class lies under <SysfsRoot>/class/tty
  std::string PortDirectory;       // "" : the port directory in force (platform/PortNames.h)
};

// Appends one upper-case name per port found, in this order: the names of the port directory
// whose targets exist (by number), then the present devices of the default map (ttyS, ttyUSB,
// ttyACM, each by number). The list is not cleared, sorted or de-duplicated. A device without a
// readable description is skipped; a ttyS whose UART type is unknown (0) is not present.
void ListSerialPorts(std::vector<std::string>& items,
                     const TPortDiscoveryRoots& roots = TPortDiscoveryRoots{});

// Called with no list, nothing happens.
void ListSerialPorts(std::vector<std::string>* items,
                     const TPortDiscoveryRoots& roots = TPortDiscoveryRoots{});
