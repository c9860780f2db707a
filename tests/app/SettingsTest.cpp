#include <gtest/gtest.h>

#include "app/UConstUnit.h"
#include "common/TempDir.h"
#include "platform/IniFile.h"
#include "platform/VersionResource.h"

TEST(Settings, DefaultsWithoutFileAndSaveCreatesIt) {
  TempDir dir;
  const std::string ini = dir.File("storno.ini");
  ComPortName = "COM5";
  OpenDrawerAfterRefund = true;
  LoadSettings(ini);
  EXPECT_EQ(ComPortName, "COM1");
  EXPECT_FALSE(OpenDrawerAfterRefund);
  SaveSettings(ini);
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
    WriteFile(ini, std::string("[OTHER]\nOPENCASHDRW=") + c.text + "\n");
    LoadSettings(ini);
    EXPECT_EQ(OpenDrawerAfterRefund, c.on) << c.text;
  }
}

TEST(Settings, KeyOfAnotherSectionIsNotRead) {
  TempDir dir;
  const std::string ini = dir.File("storno.ini");
  WriteFile(ini, "[OTHER]\nCOMPORT=COM9\n[COMMUNICATION]\nOPENCASHDRW=1\n");
  LoadSettings(ini);
  EXPECT_EQ(ComPortName, "COM1");
  EXPECT_FALSE(OpenDrawerAfterRefund);
}

TEST(Settings, SettingsFileLiesBesideTheExecutable) {
  const std::string saved = AppExePath;
  AppExePath = "/opt/shop/storno";
  EXPECT_EQ(SettingsFilePath(), "/opt/shop/storno.ini");
  AppExePath = "/opt/shop.d/storno.exe";
  EXPECT_EQ(SettingsFilePath(), "/opt/shop.d/storno.ini");
  AppExePath = saved;
}

TEST(VersionText, RunningProgramMissingFileAndFileWithoutVersion) {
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
