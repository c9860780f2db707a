#pragma once

#include <cstdint>
#include <string>

// The printer identified by the last successful printer test.
struct TCurrentPrn {
  std::string DeviceName;
  std::string SerialNo;
  std::string DiagText5;
  int32_t Const9 = 0;
};

// Program-wide state, shared by the window, the command line and the drivers' callers.
extern std::string AppExePath;
extern std::string ComPortName;
extern bool OpenDrawerAfterRefund;
extern TCurrentPrn CurrentPrn;

// Where files live. The installed layout (platform::IsInstalledExecutable(AppExePath)): the
// settings and the port directory in the user's settings folder (~/.config/storno), the log and
// the refund register in the user's state folder (~/.local/state/storno); the settings, log and
// register folders are made on first use, private to the user. The portable layout, anywhere
// else: everything beside the executable, as the program has always kept it.
bool IsInstalledLayout();

// The settings file. Portable: AppExePath with its extension replaced by ".ini".
std::string SettingsFilePath();

// The folder of the log files ("Log" beside the executable when portable).
std::string LogDirectoryPath();

// The refund register's file, "storno-refunds.db".
std::string RegisterFilePath();

// Where the refund register lives: $STORNO_REGISTER_URL, else the settings' [REGISTER] URL (a
// postgresql:// server shared by many desks), else RegisterFilePath().
std::string RegisterLocation();

// The folder of the port links "comN" ($STORNO_PORTS when set).
std::string PortsDirectoryPath();

void LoadSettings(const std::string& iniPath);
void SaveSettings(const std::string& iniPath);

// The version text of a file ("" for the running executable); "" when the file does not exist or
// carries no version.
std::string GetVersionText(const std::string& fileName);
