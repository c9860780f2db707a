/*
 * Tests the settings-file reader and writer. Section and key names match regardless of case, and
 * values are trimmed and lose surrounding quotes. A write changes only its own entry or adds one,
 * keeping every other line and its line ending. Writes that would inject lines, files that cannot
 * be resolved, symbolic links and file modes are each handled without damaging the file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/TempDir.h"
#include "platform/IniFile.h"

using namespace platform;

TEST(IniFile, ReadsCaseInsensitivelyTrimmedAndOnlyFromItsSection) {
  TempDir dir;
  const std::string ini = dir.File("a.ini");
  // The key under OTHER and the second COMMUNICATION section are decoys: only the first matching
  // section's value, COM3, may be read.
  WriteFile(ini,
            "[OTHER]\r\nCOMPORT=COM9\r\n\r\n[Communication]\r\n  comport =  COM3  \r\n"
            "quoted=\"x y\"\r\n[COMMUNICATION]\r\nCOMPORT=COM4\r\n");
  EXPECT_EQ(ReadProfileString(ini, "COMMUNICATION", "COMPORT", "COM1"), "COM3");
  // The surrounding double quotes are removed from the value.
  EXPECT_EQ(ReadProfileString(ini, "communication", "QUOTED", ""), "x y");
  EXPECT_EQ(ReadProfileString(ini, "COMMUNICATION", "missing", "dflt"), "dflt");
  EXPECT_EQ(ReadProfileString(ini, "NOSECTION", "COMPORT", "dflt"), "dflt");
  // A missing file reads as the default instead of failing.
  EXPECT_EQ(ReadProfileString(dir.File("none.ini"), "OTHER", "COMPORT", "dflt"), "dflt");
}

TEST(IniFile, WritingKeepsEveryOtherLine) {
  TempDir dir;
  const std::string ini = dir.File("a.ini");
  const std::string before =
      "; "
      "comment\r\n[COMMUNICATION]\r\nCOMPORT=COM3\r\nSPEED=9600\r\n\r\n[OTHER]\r\nOPENCASHDRW="
      "1\r\n";
  WriteFile(ini, before);
  // The entry is replaced in place with the key in the caller's spelling, here lower case, while
  // the section header keeps its own case.
  ASSERT_TRUE(WriteProfileString(ini, "communication", "comport", "COM7"));
  EXPECT_EQ(ReadFile(ini),
            "; comment\r\n[COMMUNICATION]\r\ncomport=COM7\r\nSPEED=9600\r\n\r\n[OTHER]\r\n"
            "OPENCASHDRW=1\r\n");
  // A new key goes after the section's last entry and before its blank line, and a new section
  // goes at the end of the file. Non-ASCII bytes are stored as given.
  ASSERT_TRUE(WriteProfileString(ini, "COMMUNICATION", "NEW", "\xC0\xE1"));
  ASSERT_TRUE(WriteProfileString(ini, "EXTRA", "K", "v"));
  EXPECT_EQ(ReadFile(ini),
            "; comment\r\n[COMMUNICATION]\r\ncomport=COM7\r\nSPEED=9600\r\nNEW=\xC0\xE1\r\n\r\n"
            "[OTHER]\r\nOPENCASHDRW=1\r\n[EXTRA]\r\nK=v\r\n");
}

TEST(IniFile, WritingCreatesTheFileAndSection) {
  TempDir dir;
  const std::string ini = dir.File("new.ini");
  ASSERT_TRUE(WriteProfileString(ini, "COMMUNICATION", "COMPORT", "COM1"));
  EXPECT_EQ(ReadFile(ini), "[COMMUNICATION]\r\nCOMPORT=COM1\r\n");
  // Writing fails when the folder for the file does not exist.
  EXPECT_FALSE(WriteProfileString(dir.File("no/such/dir.ini"), "S", "K", "v"));
}

TEST(IniFile, GarbledFilesGiveDefaultsAndNeverFail) {
  TempDir dir;
  const std::string ini = dir.File("bad.ini");
  std::string garbage;
  // The multiplier is odd, so each byte value 0..255 appears, and the garbage holds line breaks,
  // brackets and '=' signs.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) & 0xFF);
  const std::string longLine(1 << 16, 'x');  // well within the 1 MiB a settings file may hold
  // An unclosed header and a line without '=' must be skipped so that parsing still reaches the
  // real [OTHER] section.
  WriteFile(ini, garbage + "\n" + longLine + "\n[OTHER\nno equals\n[OTHER]\nKEY=" + longLine +
                     "\nOK = yes\n");
  EXPECT_EQ(ReadProfileString(ini, "OTHER", "OK", "d"), "yes");
  EXPECT_EQ(ReadProfileString(ini, "OTHER", "KEY", "d").size(), longLine.size());
  EXPECT_EQ(ReadProfileString(ini, "COMMUNICATION", "COMPORT", "COM1"), "COM1");
  // Rewriting one key must leave the other key's 64 KiB value whole.
  EXPECT_TRUE(WriteProfileString(ini, "OTHER", "OK", "no"));
  EXPECT_EQ(ReadProfileString(ini, "OTHER", "OK", "d"), "no");
  EXPECT_EQ(ReadProfileString(ini, "OTHER", "KEY", "d").size(), longLine.size());
}

TEST(IniFile, WritingRefusesWhatItCannotStoreSoundly) {
  TempDir dir;
  const std::string ini = dir.File("a.ini");
  const std::string before = "[OTHER]\r\nOPENCASHDRW=0\r\n";
  WriteFile(ini, before);
  // A line break would end the entry and add lines of its own.
  EXPECT_FALSE(WriteProfileString(ini, "OTHER", "eRecieptNo_Text", "1\r\nOPENCASHDRW=1"));
  EXPECT_FALSE(WriteProfileString(ini, "OTHER", "K\n[X]", "v"));
  // Section names are checked too: a bracket and line break inside one would start another
  // section.
  EXPECT_FALSE(WriteProfileString(ini, "OTHER]\r\n[COMMUNICATION", "COMPORT", "COM9"));
  // Each refused write leaves the file byte for byte as it was.
  EXPECT_EQ(ReadFile(ini), before);
}

// A file that is there but cannot be read is not replaced by one holding a single key.
TEST(IniFile, WritingLeavesALoopOfSymbolicLinksAlone) {
  TempDir dir;
  const std::string loop = dir.File("loop.ini");
  std::filesystem::create_symlink("loop2.ini", loop);
  std::filesystem::create_symlink("loop.ini", dir.File("loop2.ini"));
  // The loop cannot be resolved, so the write fails instead of replacing the link with a new file.
  EXPECT_FALSE(WriteProfileString(loop, "COMMUNICATION", "COMPORT", "COM2"));
  EXPECT_TRUE(std::filesystem::is_symlink(loop));
}

TEST(IniFile, WritingKeepsTheFilesModeAndItsSymbolicLink) {
  namespace fs = std::filesystem;
  TempDir dir;
  fs::create_directory(dir.File("etc"));
  const std::string real = dir.File("etc/storno.ini"), link = dir.File("storno.ini");
  WriteFile(real, "[COMMUNICATION]\nCOMPORT=COM3\n");
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::group_write);
  fs::create_symlink("etc/storno.ini", link);
  // Writing through the link changes the file it points to.
  ASSERT_TRUE(WriteProfileString(link, "COMMUNICATION", "COMPORT", "COM4"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(real), "[COMMUNICATION]\nCOMPORT=COM4\n");
  // The group bits survive the rewrite.
  EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                fs::perms::group_read | fs::perms::group_write);
  // Only the target file remains in its folder, so no temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.File("etc")), fs::directory_iterator()), 1);
}
