// Where files live: beside the executable (portable), or in the user's folders and the till's
// folder (installed).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/CustomMessages.h"
#include "base/FileLogger.h"
#include "base/StrResUnit.h"
#include "base/UConstUnit.h"
#include "common/TempDir.h"
#include "platform/Files.h"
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
                                           "STORNO_PORTS", "STORNO_STATE_DIR"};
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
  EnvironmentScope::Set("STORNO_STATE_DIR", root.File("till"));  // the installed layout's alone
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
    EXPECT_EQ(DeskIdentityPath(), dir + "storno-desk.ini");
    EXPECT_EQ(PortsDirectoryPath(), (dir.empty() ? "./" : dir) + "ports");
  }
  EXPECT_FALSE(fs::exists(root.File("home")));
  EXPECT_FALSE(fs::exists(root.File("till")));
}

// The register and the desk's identity belong to the till, not to the user: they lie in the till's
// folder, which the program names but never makes (the package makes it for the group).
TEST_F(LayoutTest, InstalledUsesTheXdgFoldersAndTheTillsFolder) {
  AppExePath = MakeExecutable("usr", true);
  EnvironmentScope::Set("XDG_CONFIG_HOME", root.File("config"));
  EnvironmentScope::Set("XDG_STATE_HOME", root.File("state"));
  EnvironmentScope::Set("STORNO_STATE_DIR", root.File("till"));
  ASSERT_TRUE(IsInstalledLayout());
  EXPECT_EQ(SettingsFilePath(), root.File("config/storno/storno.ini"));
  EXPECT_EQ(LogDirectoryPath(), root.File("state/storno/Log"));
  EXPECT_EQ(RegisterFilePath(), root.File("till/storno-refunds.db"));
  EXPECT_EQ(RegisterLocation(), root.File("till/storno-refunds.db"));
  EXPECT_EQ(DeskIdentityPath(), root.File("till/storno-desk.ini"));
  EXPECT_EQ(PortsDirectoryPath(), root.File("config/storno/ports"));
  for (const char* dir : {"config", "config/storno", "state", "state/storno", "state/storno/Log"})
    EXPECT_EQ(Mode(root.File(dir)), 0700u) << dir;
  EXPECT_FALSE(fs::exists(root.File("till")));

  EnvironmentScope::Set("STORNO_PORTS", root.File("elsewhere"));
  EXPECT_EQ(PortsDirectoryPath(), root.File("elsewhere"));
  EXPECT_EQ(platform::PortDirectoryFor(AppExePath), root.File("elsewhere"));
}

// Without the XDG variables (or with a relative one, which the base directory rules ignore) the
// user's folders are the usual ones under HOME, and the till's folder is /var/lib/storno (an empty
// STORNO_STATE_DIR names none). Only named: nothing is made there.
TEST_F(LayoutTest, InstalledDefaultsUnderHomeAndVarLib) {
  AppExePath = MakeExecutable("usr/local", true);
  EnvironmentScope::Set("HOME", root.File("home"));
  EnvironmentScope::Set("XDG_STATE_HOME", "relative/state");
  EnvironmentScope::Set("STORNO_STATE_DIR", "");
  EXPECT_EQ(SettingsFilePath(), root.File("home/.config/storno/storno.ini"));
  EXPECT_EQ(LogDirectoryPath(), root.File("home/.local/state/storno/Log"));
  EXPECT_EQ(RegisterFilePath(), "/var/lib/storno/storno-refunds.db");
  EXPECT_EQ(DeskIdentityPath(), "/var/lib/storno/storno-desk.ini");
  EXPECT_EQ(PortsDirectoryPath(), root.File("home/.config/storno/ports"));
  EXPECT_FALSE(fs::exists("relative"));
}

// A register that cannot be written must stop the refund before anything is printed, naming the
// folder and the group to join; the folder is never made on the way. Root writes anywhere, so as
// root only the missing folder and the file in its place are tried.
TEST_F(LayoutTest, RegisterFolderProblemStopsBeforeOpening) {
  AppExePath = MakeExecutable("usr", true);
  EnvironmentScope::Set("HOME", root.File("home"));
  fs::create_directories(root.File("readonly"));
  WriteFile(root.File("readonly/storno-refunds.db"), "");
  WriteFile(root.File("a-file"), "");
  fs::create_directories(root.File("shared"));
  WriteFile(root.File("shared/locked.db"), "");
  ::chmod(root.File("shared/locked.db").c_str(), 0440);
  ::chmod(root.File("readonly").c_str(), 0555);
  const bool asRoot = ::geteuid() == 0;
  struct Case {
    std::string file;
    std::string named;  // the folder or file the text names; "" for no problem
    bool onlyAsUser;
  };
  const Case cases[] = {
      {root.File("missing/storno-refunds.db"), root.File("missing"), false},
      {root.File("a-file/storno-refunds.db"), root.File("a-file"), false},
      {root.File("readonly/storno-refunds.db"), root.File("readonly"), true},
      {root.File("shared/locked.db"), root.File("shared/locked.db"), true},
      {root.File("shared/storno-refunds.db"), "", false},
      {":memory:", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.onlyAsUser && asRoot) continue;
    const std::optional<std::string> problem = RegisterFolderProblem(c.file);
    if (c.named.empty()) {
      EXPECT_EQ(problem, std::nullopt);
      EXPECT_NO_THROW(PrepareRegisterFile(c.file));
      EXPECT_FALSE(fs::exists(c.file));  // the store makes the register, not the check
      continue;
    }
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find(c.named + " "), std::string::npos) << *problem;
    EXPECT_NE(problem->find("group storno"), std::string::npos) << *problem;
    try {
      PrepareRegisterFile(c.file);
      ADD_FAILURE() << "no error";
    } catch (const EUserMsgError& e) {
      EXPECT_EQ(e.UserMsg().rfind(msgRegisterFolderNotWritable + " ", 0), 0u) << e.UserMsg();
      EXPECT_EQ(e.what(), *problem);
    }
  }
  EXPECT_FALSE(fs::exists(root.File("missing")));
  ::chmod(root.File("readonly").c_str(), 0755);
}

// What one operator makes in the till's folder (the register, the desk's identity) the next one
// must write: it is made group-writable whatever the maker's umask. Elsewhere files are made as
// SQLite makes them, 0644 less the umask.
TEST_F(LayoutTest, NewFilesInTheTillsFolderAreForTheGroup) {
  fs::create_directories(root.File("till"));
  ::chmod(root.File("till").c_str(), 02775);
  fs::create_directories(root.File("plain"));
  ::chmod(root.File("plain").c_str(), 0775);
  const mode_t umask = ::umask(022);
  for (const auto& [file, mode] : {std::pair{root.File("till/storno-refunds.db"), 0660u},
                                   std::pair{root.File("plain/storno-refunds.db"), 0644u}}) {
    SCOPED_TRACE(file);
    const int fd = platform::OpenNewFile(file, O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(Mode(file), mode);
    EXPECT_EQ(platform::OpenNewFile(file, O_RDWR | O_CLOEXEC), -1);  // never an existing file
    EXPECT_EQ(errno, EEXIST);
  }
  ::umask(umask);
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
