/*
 * Writes timestamped one-line INFO and ERROR entries to a text file in the log folder. WriteLog
 * creates a single global TFileLogger on first use, under a global mutex, and only when AppExePath
 * exists. Each entry is appended under the logger's own mutex. The file is renamed with a
 * timestamp once it passes the size limit, and .txt files older than 30 days are deleted when the
 * logger is activated and when it is destroyed.
 */
#include "base/FileLogger.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

#include "base/CustomMessages.h"
#include "base/UConstUnit.h"
#include "platform/Files.h"

namespace fs = std::filesystem;

namespace {

constexpr int kKeepDays = 30;
constexpr uint32_t kSizeLimitBlocks = 600;
// The limit is 600 blocks of 128 bytes: the file is rotated once its size reaches 601 * 128 =
// 76928 bytes.
constexpr uint64_t kBlockSize = 128;

struct LocalTime {
  std::tm tm{};
  int ms = 0;
};

LocalTime Now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  LocalTime lt;
  localtime_r(&t, &lt.tm);
  // The milliseconds within the current second, for the entry's .mmm field.
  lt.ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  return lt;
}

std::string Format(const char* pattern, const LocalTime& t) {
  char text[64];
  // Every pattern receives the same seven ints in this order: day, month, two-digit year, hour,
  // minute, second, milliseconds. A pattern may use only a leading part of them.
  std::snprintf(text, sizeof text, pattern, t.tm.tm_mday, t.tm.tm_mon + 1, t.tm.tm_year % 100,
                t.tm.tm_hour, t.tm.tm_min, t.tm.tm_sec, t.ms);
  return text;
}

std::string TrimControls(const std::string& s) {
  // Bytes up to and including the space are stripped from both ends, so leading and trailing
  // control characters go too.
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// One entry is one line: a carriage return becomes a tab and a line feed goes.
std::string OneLine(const std::string& message) {
  std::string line;
  line.reserve(message.size());
  for (char c : TrimControls(message)) {
    // For example, "a\r\nb" becomes "a\tb".
    if (c == '\r')
      line += '\t';
    else if (c != '\n')
      line += c;
  }
  return line;
}

std::string FileNamePart(const std::string& path) {
  return platform::FileNameOf(path);
}

std::string WithoutExtension(const std::string& name) {
  const auto dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool HasTxtExtension(const fs::path& p) {
  std::string ext = p.extension().string();
  // The comparison ignores case, so ".TXT" files are matched too.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".txt";
}

// Appends the bytes; false when the file could not be opened or written. The file is created
// when missing and closed again before returning; the size it reached is returned in `size`.
bool AppendBytes(const std::string& path, const std::string& bytes, uint64_t& size) {
  return platform::AppendToFile(path, bytes, &size);
}

// Moves the file to its time-stamped name; never over an existing file.
void Rotate(const std::string& path) {
  // "X_Log.txt" becomes "X_Log_DDMMYY_HHMMSS.txt"; the seventh argument is not used by this
  // pattern.
  const std::string rotated = WithoutExtension(path) + "_" +
                              Format("%02d%02d%02d_%02d%02d%02d", Now()).substr(0, 13) + ".txt";
  platform::MoveFileIfAbsent(path, rotated);
}

std::mutex& LoggerMutex() {
  static std::mutex m;
  return m;
}

std::unique_ptr<TFileLogger>& Logger() {
  static std::unique_ptr<TFileLogger> logger;
  return logger;
}

TFileLogger& CreateLogger() {
  auto logger = std::make_unique<TFileLogger>(kKeepDays, kSizeLimitBlocks);
  // Installed, the folder comes made and private; portable, it is made here as it always was.
  logger->LogDirectory = LogDirectoryPath();
  logger->ExeFileName = FileNamePart(AppExePath);
  platform::MakeDirectory(logger->LogDirectory);
  logger->SetActive(true);
  Logger() = std::move(logger);
  return *Logger();
}

}  // namespace

TFileLogger::TFileLogger(int keepDays, uint32_t sizeLimit)
    : KeepDays(keepDays), SizeLimit(sizeLimit) {}

TFileLogger::~TFileLogger() {
  DeleteOldFiles();
}

void TFileLogger::SetActive(bool active) {
  if (!LogDirectory.empty() &&
      std::string(platform::kPathSeparators).find(LogDirectory.back()) == std::string::npos)
    LogDirectory += platform::kPathSeparator;
  Active = active;
  LogFileName = LogDirectory + WithoutExtension(ExeFileName) + "_Log.txt";
  DeleteOldFiles();
}

int TFileLogger::WriteEntry(const std::string& message, int level) {
  // An inactive logger writes nothing and returns 0; otherwise the length returned excludes the
  // CRLF.
  if (!Active) return 0;
  const std::string tag = level == kLogLevelError ? "ERROR" : "INFO";
  const std::string line =
      Format("%02d.%02d.%02d %02d:%02d:%02d.%03d ", Now()) + "[" + tag + "]" + OneLine(message);
  AppendLine(LogFileName, line);
  return static_cast<int>(line.size());
}

void TFileLogger::AppendLine(const std::string& fileName, const std::string& line) {
  if (line.empty() || fileName.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  try {
    // Only the file-name part of fileName is used, always under LogDirectory.
    const std::string target = LogDirectory + FileNamePart(fileName);
    uint64_t size = 0;
    if (!AppendBytes(target, line + "\r\n", size)) return;
    if (size / kBlockSize > SizeLimit) Rotate(target);
  } catch (const std::exception& e) {
    // A library error becomes EAbort, the silent exception.
    throw EAbort(std::string("Fail post log to file: ") + e.what());
  }
}

int TFileLogger::DeleteOldFiles() {
  int deleted = 0;
  std::error_code ec;
  if (LogDirectory.empty() || !fs::is_directory(LogDirectory, ec)) return 0;
  const auto now = fs::file_time_type::clock::now();
  // Any file-system error ends the scan; the count so far is returned.
  for (fs::directory_iterator it(LogDirectory, ec), end; !ec && it != end; it.increment(ec)) {
    if (!HasTxtExtension(it->path()) || !it->is_regular_file(ec)) continue;
    const auto written = fs::last_write_time(it->path(), ec);
    if (ec) break;
    const double ageDays = std::chrono::duration<double>(now - written).count() / 86400.0;
    // The age is fractional, so a .txt file last written 30.5 days ago is deleted; this covers
    // every .txt file in the folder.
    if (ageDays > KeepDays && fs::remove(it->path(), ec)) ++deleted;
    if (ec) break;
  }
  return deleted;
}

void WriteLog(const std::string& message, int level) {
  std::lock_guard<std::mutex> lock(LoggerMutex());
  if (!Logger()) {
    // With no existing executable path no logger is created, and the next call tries again.
    if (!platform::IsExistingFile(AppExePath)) return;
    CreateLogger();
  }
  Logger()->WriteEntry(message, level);
}

void LogMessage(const std::string& message) {
  WriteLog(message, kLogLevelInfo);
}

void LogError(const std::string& message) {
  WriteLog(message, kLogLevelError);
}

void ShutdownLogger() {
  std::lock_guard<std::mutex> lock(LoggerMutex());
  // Destroying the logger runs DeleteOldFiles; a later WriteLog creates a fresh logger.
  Logger().reset();
}
