#pragma once

#include <stdexcept>
#include <string>

// The silent exception: it ends the current operation without a message box.
class EAbort : public std::runtime_error {
 public:
  explicit EAbort(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// An operator text (Bulgarian, cp1251, may be empty) beside a technical one (English, for the log).
class EUserMsgError : public EAbort {
 public:
  EUserMsgError(std::string userMsg, const std::string& message)
      : EAbort(message), userMsg_(std::move(userMsg)) {}
  const std::string& UserMsg() const { return userMsg_; }

 private:
  std::string userMsg_;
};
