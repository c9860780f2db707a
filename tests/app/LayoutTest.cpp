// Where files live: beside the executable (portable) or in the user's folders (installed).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "app/FileLogger.h"
#include "app/UConstUnit.h"
#include "common/TempDir.h"
#include "platform/PortNames.h"

namespace fs = std::filesystem;

namespace {

// The variables that steer the layout, cleared for the test and put back afterwards.
class EnvironmentScope {
 public:
  EnvironmentScope() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
  }
  ~EnvironmentScope() {
    for (size_t i = 0; i < std::size(kNames); ++i) {
      if (saved_[i])
        ::setenv(kNames[i], saved_[i]->c_str(), 1);
      else
        ::unsetenv(kNames[i]);
    }
  }
  static void Set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

 private:
  static constexpr const char* kNames[] = {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                                           "STORNO_PORTS"};
  std::vector<std::optional<std::string>> saved_;
};

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { ShutdownLogger(); }
  void TearDown() override {
    ShutdownLogger();
    AppExePath.clear();
  }
  // <root>/<prefix>/bin/storno, with <prefix>/share/storno/ when `shared`.
  std::string MakeExecutable(const std::string& prefix, bool shared) const {
    fs::create_directories(root.File(prefix + "/bin"));
    if (shared) fs::create_directories(root.File(prefix + "/share/storno"));
    const std::string exe = root.File(prefix + "/bin/storno");
    WriteFile(exe, "executable");
    return exe;
  }
  static unsigned Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }

  EnvironmentScope environment;
  TempDir root;
};

}  // namespace

// The installed layout needs both the bin folder and the share folder; anywhere else everything
// stays beside the executable, exactly where earlier versions kept it.
TEST_F(LayoutTest, PortableUnlessInBinWithTheShareFolder) {
  EnvironmentScope::Set("HOME", root.File("home"));
  const std::string portable[] = {
      MakeExecutable("plain", false),  // bin, but no share/storno
      root.File("opt/storno"),         // share/storno beside, but not in bin
      "storno",                        // a bare name
  };
  fs::create_directories(root.File("opt/share/storno"));
  for (const std::string& exe : portable) {
    SCOPED_TRACE(exe);
    AppExePath = exe;
    const auto slash = exe.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "" : exe.substr(0, slash + 1);
    EXPECT_FALSE(IsInstalledLayout());
    EXPECT_EQ(SettingsFilePath(), dir + "storno.ini");
    EXPECT_EQ(LogDirectoryPath(), dir + "Log");
    EXPECT_EQ(RegisterFilePath(), dir + "storno-refunds.db");
    EXPECT_EQ(PortsDirectoryPath(), (dir.empty() ? "./" : dir) + "ports");
  }
  EXPECT_FALSE(fs::exists(root.File("home")));
}

TEST_F(LayoutTest, InstalledUsesTheXdgFoldersAndMakesThemPrivate) {
  AppExePath = MakeExecutable("usr", true);
  EnvironmentScope::Set("XDG_CONFIG_HOME", root.File("config"));
  EnvironmentScope::Set("XDG_STATE_HOME", root.File("state"));
  ASSERT_TRUE(IsInstalledLayout());
  EXPECT_EQ(SettingsFilePath(), root.File("config/storno/storno.ini"));
  EXPECT_EQ(LogDirectoryPath(), root.File("state/storno/Log"));
  EXPECT_EQ(RegisterFilePath(), root.File("state/storno/storno-refunds.db"));
  EXPECT_EQ(PortsDirectoryPath(), root.File("config/storno/ports"));
  for (const char* dir : {"config", "config/storno", "state", "state/storno", "state/storno/Log"})
    EXPECT_EQ(Mode(root.File(dir)), 0700u) << dir;

  EnvironmentScope::Set("STORNO_PORTS", root.File("elsewhere"));
  EXPECT_EQ(PortsDirectoryPath(), root.File("elsewhere"));
  EXPECT_EQ(platform::PortDirectoryFor(AppExePath), root.File("elsewhere"));
}

// Without the XDG variables (or with a relative one, which the base directory rules ignore) the
// folders are the usual ones under HOME.
TEST_F(LayoutTest, InstalledDefaultsUnderHome) {
  AppExePath = MakeExecutable("usr/local", true);
  EnvironmentScope::Set("HOME", root.File("home"));
  EnvironmentScope::Set("XDG_STATE_HOME", "relative/state");
  EXPECT_EQ(SettingsFilePath(), root.File("home/.config/storno/storno.ini"));
  EXPECT_EQ(RegisterFilePath(), root.File("home/.local/state/storno/storno-refunds.db"));
  EXPECT_EQ(PortsDirectoryPath(), root.File("home/.config/storno/ports"));
  EXPECT_FALSE(fs::exists("relative"));
}

// The settings and the log of an installed copy go to the user's folders and nothing is written
// beside the executable.
TEST_F(LayoutTest, InstalledCopyWritesOnlyIntoTheUserFolders) {
  AppExePath = MakeExecutable("usr", true);
  EnvironmentScope::Set("HOME", root.File("home"));
  ComPortName = "COM3";
  SaveSettings(SettingsFilePath());
  LogMessage("installed");
  ShutdownLogger();
  EXPECT_EQ(ReadFile(root.File("home/.config/storno/storno.ini")),
            "[COMMUNICATION]\r\nCOMPORT=COM3\r\n");
  EXPECT_NE(ReadFile(root.File("home/.local/state/storno/Log/storno_Log.txt")).find("installed"),
            std::string::npos);
  std::vector<std::string> beside;
  for (const auto& entry : fs::directory_iterator(root.File("usr/bin")))
    beside.push_back(entry.path().filename());
  EXPECT_EQ(beside, std::vector<std::string>{"storno"});
}
