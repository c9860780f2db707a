/*
 * Tests the file logger through its free functions. Nothing is written until AppExePath names an
 * existing file. After that, lines go to Log/<name>_Log.txt beside that file, each stamped and
 * tagged [INFO] or [ERROR]. The cases cover line format, rotation at the size limit and its retry,
 * removal of old .txt files, a blocked Log directory, a deleted log file and two threads writing
 * at once. Each test starts and ends with ShutdownLogger, so first-call and shutdown work happen
 * inside the test that checks them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "base/FileLogger.h"
#include "base/UConstUnit.h"
#include "common/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A directory with a stand-in executable, recorded as the running one while the test lasts.
class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ShutdownLogger();
    WriteFile(dir.File("app"), "executable");
    AppExePath = dir.File("app");
  }
  void TearDown() override {
    ShutdownLogger();
    AppExePath.clear();
  }
  std::string LogPath() const { return dir.File("Log/app_Log.txt"); }
  std::vector<std::string> LogFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.File("Log")))
      names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  static void SetAge(const std::string& path, std::chrono::hours age) {
    // Backdates the modification time by age, which is what the old-file cleanup compares.
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
  }

  TempDir dir;
};

}  // namespace

TEST_F(LoggerTest, NothingIsWrittenBeforeTheExecutableIsKnown) {
  AppExePath.clear();
  LogMessage("early");
  // Neither an empty path nor a path to a file that does not exist lets the Log directory be made.
  AppExePath = dir.File("missing-exe");
  LogError("early too");
  EXPECT_FALSE(fs::exists(dir.File("Log")));
}

TEST_F(LoggerTest, LinesAreStampedTaggedAndOneLineEach) {
  LogMessage("Serach for reciept: 125");
  LogError("  first\r\nsecond\rthird\n ");
  LogMessage("");
  LogMessage("\xD1\xF2\xEE\xF0\xED\xEE");
  const std::string stamp = R"(\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d\.\d\d\d )";
  // Outer whitespace is trimmed and each of \r\n, \r and \n becomes one tab. An empty message
  // still gives a line, and a non-ASCII message is written byte for byte.
  const std::regex expected(stamp + R"(\[INFO\]Serach for reciept: 125\r\n)" + stamp +
                            "\\[ERROR\\]first\tsecond\tthird\r\n" + stamp + "\\[INFO\\]\r\n" +
                            stamp + "\\[INFO\\]\xD1\xF2\xEE\xF0\xED\xEE\r\n");
  EXPECT_TRUE(std::regex_match(ReadFile(LogPath()), expected)) << ReadFile(LogPath());
}

TEST_F(LoggerTest, FileIsRotatedRightAfterTheLineThatReachesTheLimit) {
  LogMessage("first");
  const auto lineSize = fs::file_size(LogPath());
  // Filler of 76928 - lineSize - 1 bytes means one more line of lineSize bytes brings the file to
  // 76,927, one short of the limit.
  WriteFile(LogPath(), std::string(76928 - lineSize - 1, 'x'));
  LogMessage("first");  // 76,927 bytes: stays
  EXPECT_EQ(LogFiles(), std::vector<std::string>{"app_Log.txt"});
  // The line that reaches the limit is written first, then the file is renamed to a name stamped
  // with date and time. No app_Log.txt exists until the next line makes a new one.
  LogMessage("x");  // well past 76,928
  auto files = LogFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(std::regex_match(files[0], std::regex(R"(app_Log_\d{6}_\d{6}\.txt)"))) << files[0];
  LogMessage("next");
  EXPECT_EQ(LogFiles().size(), 2u);
  EXPECT_LT(fs::file_size(LogPath()), 100u);
}

TEST_F(LoggerTest, FailedRotationIsRetriedAfterTheNextLine) {
  LogMessage("start");
  WriteFile(LogPath(), std::string(80000, 'x'));
  // Occupy every time-stamped name the rotation could pick in the next seconds.
  std::vector<std::string> blockers;
  const auto now = std::chrono::system_clock::now();
  // Names from two seconds before to 29 after allow for the clock and for the test's own run time.
  for (int s = -2; s < 30; ++s) {
    const std::time_t t = std::chrono::system_clock::to_time_t(now + std::chrono::seconds(s));
    std::tm tm{};
    localtime_r(&t, &tm);
    char name[64];
    std::strftime(name, sizeof name, "Log/app_Log_%d%m%y_%H%M%S.txt", &tm);
    blockers.push_back(dir.File(name));
    WriteFile(blockers.back(), "occupied");
  }
  LogMessage("blocked");
  // The rename cannot find a free name, so the line is appended and the file only grows.
  EXPECT_GT(fs::file_size(LogPath()), 80000u);
  for (const auto& b : blockers) fs::remove(b);
  LogMessage("retried");
  // Freed names let the rotation after "retried" succeed, which leaves only the rotated file.
  EXPECT_FALSE(fs::exists(LogPath()));
  EXPECT_EQ(LogFiles().size(), 1u);
}

TEST_F(LoggerTest, OldTextFilesGoAtFirstCallAndAtTheEnd) {
  fs::create_directory(dir.File("Log"));
  const std::string old = dir.File("Log/old.txt"), young = dir.File("Log/young.TXT");
  const std::string notText = dir.File("Log/old.dat");
  for (const auto& f : {old, young, notText}) WriteFile(f, "x");
  // One hour past 30 days is removed at the first call, 29 days is kept, and .dat is kept at any
  // age. .TXT counts as text.
  SetAge(old, std::chrono::hours(30 * 24 + 1));
  SetAge(young, std::chrono::hours(29 * 24));
  SetAge(notText, std::chrono::hours(100 * 24));
  LogMessage("start");
  EXPECT_FALSE(fs::exists(old));
  EXPECT_TRUE(fs::exists(young));
  EXPECT_TRUE(fs::exists(notText));
  SetAge(young, std::chrono::hours(31 * 24));
  ShutdownLogger();
  EXPECT_FALSE(fs::exists(young));
}

TEST_F(LoggerTest, UnwritableLogDirectoryLosesTheLineOnly) {
  // A regular file named Log blocks the directory. The lines are lost without an exception and the
  // file stays as it was.
  WriteFile(dir.File("Log"), "a file where the directory should be");
  EXPECT_NO_THROW(LogMessage("lost"));
  EXPECT_NO_THROW(LogError("lost too"));
  EXPECT_EQ(ReadFile(dir.File("Log")), "a file where the directory should be");
}

TEST_F(LoggerTest, DeletedLogFileIsCreatedAgain) {
  LogMessage("one");
  fs::remove(LogPath());
  LogMessage("two");
  EXPECT_NE(ReadFile(LogPath()).find("[INFO]two"), std::string::npos);
}

TEST_F(LoggerTest, TwoThreadsWriteWholeLines) {
  auto writer = [](const char* tag) {
    for (int i = 0; i < 500; ++i) LogMessage(std::string(tag) + std::to_string(i));
  };
  std::thread a(writer, "A"), b(writer, "B");
  a.join();
  b.join();
  const std::string log = ReadFile(LogPath());
  const std::regex line(R"(\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d\.\d\d\d \[INFO\][AB]\d+\r\n)");
  size_t lines = 0;
  for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) ++lines;
  // 2 threads × 500 lines. All 1000 matches of the whole-line pattern mean no line was split or
  // mixed.
  EXPECT_EQ(lines, 1000u);
}
