/*
 * Tests that reading the version section gives empty text for plain files, ELF headers with absurd
 * fields, missing files and this test program, and that the running executable's path names the
 * test program.
 */
#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "platform/VersionResource.h"

using namespace platform;

TEST(VersionResource, FilesWithoutTheSectionGiveEmptyText) {
  TempDir dir;
  WriteFile(dir.File("text"), "not an executable");
  std::string fakeElf =
      "\x7F"
      "ELF\x02\x01\x01";
  // Every offset and count field after the header is made of all-ones bytes, so the reader meets
  // values pointing far past the file.
  fakeElf += std::string(200, '\xFF');  // absurd offsets and counts
  WriteFile(dir.File("fake"), fakeElf);
  EXPECT_EQ(ReadVersionResource(dir.File("text")), "");
  EXPECT_EQ(ReadVersionResource(dir.File("fake")), "");
  EXPECT_EQ(ReadVersionResource(dir.File("missing")), "");
  // The test program itself is an ELF file without the section.
  EXPECT_EQ(ReadVersionResource(RunningExecutablePath()), "");
}

TEST(VersionResource, RunningExecutablePathNamesThisProgram) {
  const std::string path = RunningExecutablePath();
  EXPECT_NE(path.find("platform_tests"), std::string::npos);
}
