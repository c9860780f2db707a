#include "base/UConstUnit.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "base/CustomMessages.h"
#include "base/FileLogger.h"
#include "base/StrResUnit.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/PortNames.h"
#include "platform/VersionResource.h"

std::string AppExePath;
std::string ComPortName = "COM1";
bool OpenDrawerAfterRefund = false;
TCurrentPrn CurrentPrn;

namespace {

constexpr const char* kCommunication = "COMMUNICATION";
constexpr const char* kOther = "OTHER";

// A boolean key is read as an integer: "0x"/"0X" starts a hexadecimal number, 0 is false and any
// other number true; a text that is not a whole number gives the default.
bool ReadBool(const std::string& path, const char* section, const char* key, bool defaultValue) {
  const std::string text = platform::ReadProfileString(path, section, key, "");
  if (text.empty()) return defaultValue;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* digits = text.c_str() + (hex ? 2 : 0);
  // Only digits may follow "0x": the number reader would also take blanks, a sign or a second "0x".
  if (hex ? text.find_first_not_of("0123456789abcdefABCDEF", 2) != std::string::npos
          : std::isspace(static_cast<unsigned char>(*digits)))
    return defaultValue;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(digits, &end, hex ? 16 : 10);
  if (end == digits || *end != '\0' || errno == ERANGE) return defaultValue;
  return value != 0;
}

constexpr const char* kRegisterFileName = "storno-refunds.db";
constexpr const char* kDeskFileName = "storno-desk.ini";
// The group whose members may write the till's folder; the package makes both.
constexpr const char* kStateGroup = "storno";

// The executable's folder with its trailing separator; "" for a bare name.
std::string BesideExecutable() {
  return platform::FolderPrefixOf(AppExePath);
}

// The folder a file is in ("." for a bare name).
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of(platform::kPathSeparators);
  if (slash == std::string::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// The folder of the register and the desk's identity, with its trailing "/" ("" beside a bare
// executable name). Installed: the till's folder, used as it is, never made here: a folder made by
// the program would belong to whoever ran it first, private to that user.
std::string RegisterFolderPrefix() {
  if (IsInstalledLayout()) return platform::MachineStateDirectory() + platform::kPathSeparator;
  return BesideExecutable();
}

// The folder, made private on the way when it is missing.
std::string Prepared(const std::string& directory) {
  platform::MakePrivateDirectories(directory);
  return directory;
}

}  // namespace

bool IsInstalledLayout() {
  return platform::IsInstalledExecutable(AppExePath);
}

std::string SettingsFilePath() {
  if (IsInstalledLayout())
    return Prepared(platform::UserConfigDirectory()) + platform::kPathSeparator + "storno.ini";
  const auto slash = AppExePath.find_last_of(platform::kPathSeparators);
  const auto dot = AppExePath.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? AppExePath.substr(0, dot) : AppExePath) + ".ini";
}

std::string LogDirectoryPath() {
  if (IsInstalledLayout())
    return Prepared(platform::UserStateDirectory() + platform::kPathSeparator + "Log");
  return BesideExecutable() + "Log";
}

std::string RegisterFilePath() {
  return RegisterFolderPrefix() + kRegisterFileName;
}

std::string DeskIdentityPath() {
  return RegisterFolderPrefix() + kDeskFileName;
}

std::optional<std::string> RegisterFolderProblem(const std::string& registerFile) {
  if (registerFile == ":memory:") return std::nullopt;
  const std::string folder = FolderOf(registerFile);
  const std::string group = kStateGroup;
  if (const std::string problem = platform::FolderWriteProblem(folder); !problem.empty())
    return "The refund register's folder " + folder + " " + problem +
           ". The package makes it, owned by root and the group " + group +
           " (mode 2775), and an operator must be a member of " + group + " (usermod -aG " + group +
           " USER, then log in again); for an installed copy STORNO_STATE_DIR names another "
           "folder.";
  if (const std::string problem = platform::FileWriteProblem(registerFile); !problem.empty())
    return "The refund register " + registerFile + " " + problem +
           ". It must belong to the group " + group + " and be writable by it (chgrp " + group +
           ", chmod 660).";
  return std::nullopt;
}

void PrepareRegisterFile(const std::string& registerFile) {
  if (const auto problem = RegisterFolderProblem(registerFile))
    throw EUserMsgError(msgRegisterFolderNotWritable + " " + FolderOf(registerFile), *problem,
                        TFailureKind::RegisterUnavailable);
}

std::string RegisterLocation() {
  const char* url = std::getenv("STORNO_REGISTER_URL");
  if (url != nullptr && *url != '\0') return url;
  const std::string configured =
      platform::ReadProfileString(SettingsFilePath(), "REGISTER", "URL", "");
  return configured.empty() ? RegisterFilePath() : configured;
}

std::string PortsDirectoryPath() {
  return platform::PortDirectoryFor(AppExePath);
}

void LoadSettings(const std::string& iniPath) {
  const std::string problem = platform::ProfileFileProblem(iniPath);
  if (!problem.empty())
    LogError("Settings file " + iniPath + " not read (" + problem + "); defaults used");
  ComPortName = platform::ReadProfileString(iniPath, kCommunication, "COMPORT", "COM1");
  OpenDrawerAfterRefund = ReadBool(iniPath, kOther, "OPENCASHDRW", false);
}

void SaveSettings(const std::string& iniPath) {
  platform::WriteProfileString(iniPath, kCommunication, "COMPORT", ComPortName);
}

std::string GetVersionText(const std::string& fileName) {
  const std::string path = fileName.empty() ? platform::RunningExecutablePath() : fileName;
  if (!platform::IsExistingFile(path)) return "";
  return platform::ReadVersionResource(path);
}
