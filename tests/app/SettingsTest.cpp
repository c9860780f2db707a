/*
 * Checks the settings loader and saver against files in a temporary directory. It covers the
 * defaults when no file exists, how the cash-drawer flag is parsed, that a key counts only in its
 * own section, and where the settings file sits beside the executable. It also covers the version
 * text read from a file, and the refusal of settings files that are not small regular files. The
 * tests share the global settings and AppExePath, so each test sets the values it checks before
 * loading, and any test that changes AppExePath restores or clears it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "base/FileLogger.h"
#include "base/UConstUnit.h"
#include "common/TempDir.h"
#include "platform/IniFile.h"
#include "platform/VersionResource.h"

TEST(Settings, DefaultsWithoutFileAndSaveCreatesIt) {
  TempDir dir;
  const std::string ini = dir.File("storno.ini");
  // Values other than the defaults go in first, so the checks below prove that LoadSettings reset
  // them when the file is absent.
  ComPortName = "COM5";
  OpenDrawerAfterRefund = true;
  LoadSettings(ini);
  EXPECT_EQ(ComPortName, "COM1");
  EXPECT_FALSE(OpenDrawerAfterRefund);
  SaveSettings(ini);
  // The saved file holds only the port line, with CRLF line ends; the false drawer flag adds no
  // line.
  EXPECT_EQ(ReadFile(ini), "[COMMUNICATION]\r\nCOMPORT=COM1\r\n");
}

TEST(Settings, CashDrawerFlagIsReadAsAnInteger) {
  struct Case {
    const char* text;
    bool on;
  } cases[] = {{"1", true},    {"0x10", true},  {"0X0", false},   {"-3", true},
               {"yes", false}, {"0", false},    {"", false},      {"1abc", false},
               {"0x", false},  {"0x-5", false}, {"0x0x5", false}, {"0x 5", false}};
  TempDir dir;
  const std::string ini = dir.File("storno.ini");
  for (const auto& c : cases) {
    // Each case rewrites the whole file, so no value from an earlier case can linger in it.
    WriteFile(ini, std::string("[OTHER]\nOPENCASHDRW=") + c.text + "\n");
    LoadSettings(ini);
    EXPECT_EQ(OpenDrawerAfterRefund, c.on) << c.text;
  }
}

TEST(Settings, KeyOfAnotherSectionIsNotRead) {
  TempDir dir;
  const std::string ini = dir.File("storno.ini");
  // Each key sits under the other key's section, so both settings must keep their defaults.
  WriteFile(ini, "[OTHER]\nCOMPORT=COM9\n[COMMUNICATION]\nOPENCASHDRW=1\n");
  LoadSettings(ini);
  EXPECT_EQ(ComPortName, "COM1");
  EXPECT_FALSE(OpenDrawerAfterRefund);
}

TEST(Settings, SettingsFileLiesBesideTheExecutable) {
  const std::string saved = AppExePath;
  // The executable's extension, if it has one, is replaced by .ini; a dot in a directory name is
  // not taken for an extension.
  AppExePath = "/opt/shop/storno";
  EXPECT_EQ(SettingsFilePath(), "/opt/shop/storno.ini");
  AppExePath = "/opt/shop.d/storno.exe";
  EXPECT_EQ(SettingsFilePath(), "/opt/shop.d/storno.ini");
  AppExePath = saved;
}

TEST(VersionText, RunningProgramMissingFileAndFileWithoutVersion) {
  // An empty path stands for the running program, as the next check confirms; a missing file, or
  // one without a version resource, gives an empty text.
  EXPECT_EQ(GetVersionText(""), "1.6.1.0");
  EXPECT_EQ(GetVersionText(platform::RunningExecutablePath()), "1.6.1.0");
  EXPECT_EQ(GetVersionText("/no/such/file"), "");
  TempDir dir;
  WriteFile(dir.File("plain"), "plain text");
  EXPECT_EQ(GetVersionText(dir.File("plain")), "");
#ifdef STORNO_EXE
  EXPECT_EQ(GetVersionText(STORNO_EXE), "1.6.1.0");
#endif
}

// A settings file that is not a small regular file is not read (a FIFO would block the reader for
// ever, a link to /dev/zero would be read until memory runs out) nor written over: the defaults
// stand and the log says why.
TEST(Settings, OnlyASmallRegularFileIsRead) {
  TempDir dir;
  WriteFile(dir.File("storno"), "executable");
  // AppExePath points into dir, and the log is then looked for under dir/Log.
  AppExePath = dir.File("storno");
  const std::string ini = dir.File("storno.ini");
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* why;
  } cases[] = {
      {"fifo", [&] { ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); }, "not a regular file"},
      {"device", [&] { std::filesystem::create_symlink("/dev/zero", ini); }, "not a regular file"},
      {"huge",
       [&] { WriteFile(ini, "[COMMUNICATION]\nCOMPORT=COM7\n" + std::string(2 << 20, ';')); },
       "larger than 1 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    ComPortName = "COM5";
    LoadSettings(ini);
    EXPECT_EQ(ComPortName, "COM1");
    // The low-level profile calls refuse the file as well: the read returns the fallback and the
    // write fails.
    EXPECT_EQ(platform::ReadProfileString(ini, "COMMUNICATION", "COMPORT", "none"), "none");
    EXPECT_FALSE(platform::WriteProfileString(ini, "COMMUNICATION", "COMPORT", "COM2"));
    // The log file is read only after the logger has been shut down.
    ShutdownLogger();
    EXPECT_NE(ReadFile(dir.File("Log/storno_Log.txt")).find(c.why), std::string::npos);
    // mkfifo and create_symlink both fail on an existing path, so each case must start with no
    // file.
    std::filesystem::remove(ini);
  }
  AppExePath.clear();
}
