#pragma once

#include <cstdint>
#include <optional>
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
// settings and the port directory in the user's settings folder (~/.config/storno) and the log in
// the user's state folder (~/.local/state/storno), made on first use, private to the user; the
// refund register and the desk's identity in the till's folder (platform::MachineStateDirectory(),
// /var/lib/storno), one register for the till whoever is logged in. The package makes that folder
// for the group storno; the program never makes it. The portable layout, anywhere else:
// everything beside the executable, as the program has always kept it.
bool IsInstalledLayout();

// The settings file. Portable: AppExePath with its extension replaced by ".ini".
std::string SettingsFilePath();

// The folder of the log files ("Log" beside the executable when portable).
std::string LogDirectoryPath();

// The refund register's file, "storno-refunds.db".
std::string RegisterFilePath();

// The desk's identity, "storno-desk.ini" in the register's folder.
std::string DeskIdentityPath();

// Why no refund can be recorded in the register file `registerFile`: its folder is missing or
// this user cannot make files in it, or the file exists and this user cannot write it. The English
// technical text names the folder (or file) and the group storno to join; nullopt when all is
// well, and for ":memory:". A server URI is no file: the caller does not ask for one.
std::optional<std::string> RegisterFolderProblem(const std::string& registerFile);

// Called right before the register file is opened: throws EUserMsgError (the operator's message
// naming the folder, the technical text as what()) on a RegisterFolderProblem, so that the refund
// stops before anything is printed.
void PrepareRegisterFile(const std::string& registerFile);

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
