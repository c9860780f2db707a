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

// The settings file: AppExePath with its extension replaced by ".ini".
std::string SettingsFilePath();

void LoadSettings(const std::string& iniPath);
void SaveSettings(const std::string& iniPath);

// The version text of a file ("" for the running executable); "" when the file does not exist or
// carries no version.
std::string GetVersionText(const std::string& fileName);
