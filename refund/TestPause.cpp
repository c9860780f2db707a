/*
 * Blocks the calling thread at a named point when the pause variable names it. It signals through
 * files in the given folder and polls for the go-ahead every 10 ms until the deadline.
 */
#include "refund/TestPause.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Clock.h"
#include "platform/Files.h"

void TestPausePoint(const char* point) {
  const char* setting = std::getenv("STORNO_TEST_PAUSE");
  if (setting == nullptr) return;
  const std::string text = setting;
  const size_t colon = text.find(':');
  // The text before the first colon must equal the point exactly: "after-begin:/tmp/x" stops only
  // at "after-begin".
  if (colon == std::string::npos || text.compare(0, colon, point) != 0) return;
  const std::string dir = text.substr(colon + 1);
  std::ofstream(dir + "/paused").put('1');
  const platform::Deadline deadline(60000);
  while (!platform::IsExistingFile(dir + "/resume") && !deadline.Passed())
    platform::CurrentClock().SleepMs(10);
  std::error_code ignored;
  // Removing resume lets the same folder pause a later point. The error is ignored because after a
  // timeout there may be no such file.
  std::filesystem::remove(dir + "/resume", ignored);
}
