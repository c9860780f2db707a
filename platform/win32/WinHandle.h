#pragma once

#include <windows.h>

namespace platform {

// A file handle closed when it goes out of scope; INVALID_HANDLE_VALUE (what CreateFile gives on
// failure) holds nothing.
class WinHandle {
 public:
  explicit WinHandle(HANDLE h) : h_(h) {}
  ~WinHandle() {
    if (Valid()) CloseHandle(h_);
  }
  WinHandle(const WinHandle&) = delete;
  WinHandle& operator=(const WinHandle&) = delete;
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return h_; }

 private:
  HANDLE h_;
};

}  // namespace platform
