// Where the program keeps its files on Windows, and the folder checks behind the layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/TempDir.h"
#include "platform/Files.h"

using namespace platform;

namespace {

// Sets an environment variable for the test's lifetime.
class ScopedEnv {
 public:
  // Keeps the earlier value so the destructor can put it back; a variable that was unset leaves
  // old_ empty and is restored with an empty value.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    _putenv_s(name, value.c_str());
  }
  ~ScopedEnv() { _putenv_s(name_, old_.c_str()); }

 private:
  // Only the pointer is kept, so the name must outlive this object, as the string literals in
  // these tests do.
  const char* name_;
  std::string old_;
};

}  // namespace

TEST(FilesWin32, TheMarkerBesideTheExecutableTellsTheInstalledLayout) {
  TempDir dir;
  const std::string exe = dir.File("storno.exe");
  WriteFile(exe, "");
  EXPECT_FALSE(IsInstalledExecutable(exe));
  // The marker file beside the executable is what makes it count as installed; the executable's
  // own empty contents do not matter.
  WriteFile(dir.File(kInstalledMarker), "");
  EXPECT_TRUE(IsInstalledExecutable(exe));
  // The same file named through a path built with a backslash must give the same answer.
  EXPECT_TRUE(IsInstalledExecutable(dir.Path() + "\\storno.exe"));
}

TEST(FilesWin32, SettingsFollowTheUserAndTheTillsFilesTheMachine) {
  ScopedEnv appData("APPDATA", "C:\\Users\\op\\AppData\\Roaming");
  ScopedEnv programData("ProgramData", "D:\\Data");
  // An empty override makes the machine folder fall back to the ProgramData folder, as the next
  // checks expect.
  ScopedEnv stateDir("STORNO_STATE_DIR", "");
  EXPECT_EQ(UserConfigDirectory(), "C:\\Users\\op\\AppData\\Roaming\\storno");
  EXPECT_EQ(UserStateDirectory(), "D:\\Data\\storno");
  EXPECT_EQ(MachineStateDirectory(), "D:\\Data\\storno");
  // A non-empty override is used as given, with no program subfolder added.
  ScopedEnv chosen("STORNO_STATE_DIR", "E:\\till");
  EXPECT_EQ(MachineStateDirectory(), "E:\\till");
}

TEST(FilesWin32, FoldersAreMadeWholeAndCheckedForWriting) {
  TempDir dir;
  const std::string deep = dir.File("a") + "\\b\\c";
  ASSERT_TRUE(MakePrivateDirectories(deep));
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  // An empty string means no problem; the check writes a probe file and removes it again, as the
  // next line checks.
  EXPECT_EQ(FolderWriteProblem(deep), "");
  EXPECT_TRUE(std::filesystem::is_empty(deep));  // the probe file is gone again
  EXPECT_EQ(FolderWriteProblem(dir.File("missing")), "does not exist");
  WriteFile(dir.File("file"), "x");
  EXPECT_EQ(FolderWriteProblem(dir.File("file")), "is not a folder");
  // Folders cannot be made beneath a regular file.
  EXPECT_FALSE(MakePrivateDirectories(dir.File("file") + "\\sub"));
  EXPECT_EQ(FileWriteProblem(dir.File("file")), "");
  // A file that does not exist yet is no problem for writing.
  EXPECT_EQ(FileWriteProblem(dir.File("missing")), "");
}

TEST(FilesWin32, AppendingAndMovingNeverOverwrite) {
  TempDir dir;
  const std::string log = dir.File("log.txt");
  uint64_t size = 0;
  ASSERT_TRUE(AppendToFile(log, "one\r\n", &size));
  ASSERT_TRUE(AppendToFile(log, "two\r\n", &size));
  // The size ends at 10, the length of both five-byte lines together.
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(ReadFile(log), "one\r\ntwo\r\n");
  WriteFile(dir.File("taken.txt"), "keep");
  // Moving onto an existing file fails and leaves that file's contents as they were.
  EXPECT_FALSE(MoveFileIfAbsent(log, dir.File("taken.txt")));
  EXPECT_EQ(ReadFile(dir.File("taken.txt")), "keep");
  EXPECT_TRUE(MoveFileIfAbsent(log, dir.File("old.txt")));
  EXPECT_FALSE(std::filesystem::exists(log));
}
