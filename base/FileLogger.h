#pragma once

#include <cstdint>
#include <mutex>
#include <string>

// The technical log: one line per entry, cp1251, CR LF, in "Log" beside the executable, rotated
// by size and swept of old text files. Each line opens and closes the file.
class TFileLogger {
 public:
  TFileLogger(int keepDays, uint32_t sizeLimit);
  ~TFileLogger();
  TFileLogger(const TFileLogger&) = delete;
  TFileLogger& operator=(const TFileLogger&) = delete;

  void SetActive(bool active);
  // Returns the length of the line written, 0 when not active.
  int WriteEntry(const std::string& message, int level);
  void AppendLine(const std::string& fileName, const std::string& line);
  int DeleteOldFiles();

  bool Active = false;
  std::string LogDirectory;
  std::string ExeFileName;
  std::string LogFileName;
  int KeepDays;
  uint32_t SizeLimit;

 private:
  std::mutex mutex_;
};

inline constexpr int kLogLevelError = 0;
inline constexpr int kLogLevelInfo = 2;

// Program-wide log calls; they never raise for file-system failures and may be called from any
// thread. Nothing is written before AppExePath names an existing file.
void WriteLog(const std::string& message, int level);
void LogMessage(const std::string& message);
void LogError(const std::string& message);

// Ends the process-wide logger (sweeping old files once more); the next log call creates it anew.
void ShutdownLogger();
