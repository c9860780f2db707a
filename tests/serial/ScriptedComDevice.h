#pragma once

// A COM device scripted by the test behind the Win32 back end's seam, doing what Wine's
// emulation does not: an event wait that stays pending until the test fires an event (or, as
// Wine does, completes at once with no event), reads that stay pending until the test completes
// them, and purges while the monitor waits. Completions fill the OVERLAPPED record's result and
// set its event, as the system does; the waits on those events are the real Win32 ones.

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/Win32SerialApi.h"

class ScriptedComDevice : public platform::win32::Win32SerialApi {
  mutable std::mutex m_;
  template <typename F>
  auto Locked(F&& f) const {
    std::lock_guard<std::mutex> lock(m_);
    return f();
  }

 public:
  enum class EventWaits { kPend, kEmptyAtOnce };
  static inline const HANDLE kDevice = reinterpret_cast<HANDLE>(0x5eed);

  // --- the script ---
  void SetEventWaits(EventWaits mode) {
    Locked([&] { eventWaits_ = mode; });
  }
  void SetPendingReads(bool pending) {
    Locked([&] { pendingReads_ = pending; });
  }
  void Feed(const std::string& bytes) {
    Locked([&] { toHost_ += bytes; });
  }
  void FailModemStatus() {
    Locked([&] { modemFails_ = true; });
  }
  // Line errors the driver reports (and clears) at the next ClearCommError.
  void RaiseLineErrors(DWORD errors) {
    Locked([&] { lineErrors_ |= errors; });
  }
  // The status a read completed at once ends with (Wine's ERROR_TIMEOUT for a timed-out read).
  void SetReadStatus(DWORD status) {
    Locked([&] { readStatus_ = status; });
  }
  // Completes the pending event wait with the event bits the mask lets through; false when no
  // wait was pending.
  bool FireEvent(DWORD events) {
    std::lock_guard<std::mutex> lock(m_);
    if (waitRecord_ == nullptr) return false;
    *waitMask_ = events & commMask_;
    CompleteLocked(waitRecord_, 0, ERROR_SUCCESS);
    waitRecord_ = nullptr;
    return true;
  }
  // Completes the pending read with what has been fed, up to its count; false when none pends.
  bool CompleteRead() {
    std::lock_guard<std::mutex> lock(m_);
    if (readRecord_ == nullptr) return false;
    const size_t n = std::min<size_t>(readCount_, toHost_.size());
    std::memcpy(readBuffer_, toHost_.data(), n);
    toHost_.erase(0, n);
    CompleteLocked(readRecord_, static_cast<DWORD>(n), ERROR_SUCCESS);
    readRecord_ = nullptr;
    return true;
  }

  // --- what the back end did ---
  std::vector<std::string> Opened() const {
    return Locked([&] { return opened_; });
  }
  std::string Written() const {
    return Locked([&] { return written_; });
  }
  DCB State() const {
    return Locked([&] { return dcb_; });
  }
  COMMTIMEOUTS Timeouts() const {
    return Locked([&] { return timeouts_; });
  }
  std::vector<DWORD> Purges() const {
    return Locked([&] { return purges_; });
  }
  DWORD CommMask() const {
    return Locked([&] { return commMask_; });
  }
  int EventWaitCalls() const {
    return Locked([&] { return eventWaitCalls_; });
  }
  bool WaitPending() const {
    return Locked([&] { return waitRecord_ != nullptr; });
  }
  bool ReadPending() const {
    return Locked([&] { return readRecord_ != nullptr; });
  }
  bool Closed() const {
    return Locked([&] { return closed_; });
  }

  // --- the seam ---
  HANDLE CreateFileA(const char* path) override {
    std::lock_guard<std::mutex> lock(m_);
    opened_.push_back(path);
    closed_ = false;
    return kDevice;
  }
  BOOL CloseHandle(HANDLE) override {
    std::lock_guard<std::mutex> lock(m_);
    closed_ = true;
    return TRUE;
  }
  BOOL SetupComm(HANDLE, DWORD, DWORD) override { return TRUE; }
  BOOL SetCommState(HANDLE, DCB* dcb) override {
    return Locked([&] {
      dcb_ = *dcb;
      return TRUE;
    });
  }
  BOOL SetCommTimeouts(HANDLE, COMMTIMEOUTS* t) override {
    return Locked([&] {
      timeouts_ = *t;
      return TRUE;
    });
  }
  BOOL ReadFile(HANDLE, void* buffer, DWORD count, OVERLAPPED* record) override {
    std::lock_guard<std::mutex> lock(m_);
    if (pendingReads_) {
      readRecord_ = record;
      readBuffer_ = static_cast<char*>(buffer);
      readCount_ = count;
      return PendLocked(record);
    }
    const size_t n = std::min<size_t>(count, toHost_.size());
    std::memcpy(buffer, toHost_.data(), n);
    toHost_.erase(0, n);
    CompleteLocked(record, static_cast<DWORD>(n), readStatus_);
    return TRUE;
  }
  BOOL WriteFile(HANDLE, const void* buffer, DWORD count, OVERLAPPED* record) override {
    std::lock_guard<std::mutex> lock(m_);
    written_.append(static_cast<const char*>(buffer), count);
    CompleteLocked(record, count, ERROR_SUCCESS);
    return TRUE;
  }
  BOOL GetOverlappedResult(HANDLE, OVERLAPPED* record, DWORD* transferred, BOOL wait) override {
    if (wait) WaitForSingleObject(record->hEvent, INFINITE);
    std::lock_guard<std::mutex> lock(m_);
    const auto done = results_.find(record);
    if (done == results_.end()) return FailLocked(ERROR_IO_INCOMPLETE);
    *transferred = done->second.transferred;
    const DWORD error = done->second.error;
    results_.erase(done);
    return error == ERROR_SUCCESS ? TRUE : FailLocked(error);
  }
  BOOL CancelIoEx(HANDLE, OVERLAPPED* record) override {
    std::lock_guard<std::mutex> lock(m_);
    if (record == waitRecord_)
      waitRecord_ = nullptr;
    else if (record == readRecord_)
      readRecord_ = nullptr;
    else
      return FailLocked(ERROR_NOT_FOUND);
    CompleteLocked(record, 0, ERROR_OPERATION_ABORTED);
    return TRUE;
  }
  BOOL PurgeComm(HANDLE, DWORD flags) override {
    std::lock_guard<std::mutex> lock(m_);
    purges_.push_back(flags);
    if (flags & PURGE_RXCLEAR) toHost_.clear();
    if ((flags & PURGE_RXABORT) && readRecord_ != nullptr) {
      CompleteLocked(readRecord_, 0, ERROR_OPERATION_ABORTED);
      readRecord_ = nullptr;
    }
    return TRUE;
  }
  BOOL ClearCommError(HANDLE, DWORD* errors, COMSTAT* status) override {
    std::lock_guard<std::mutex> lock(m_);
    *errors = lineErrors_;
    lineErrors_ = 0;
    *status = COMSTAT{};
    status->cbInQue = static_cast<DWORD>(toHost_.size());
    return TRUE;
  }
  BOOL GetCommModemStatus(HANDLE, DWORD* status) override {
    std::lock_guard<std::mutex> lock(m_);
    if (modemFails_) return FailLocked(ERROR_INVALID_PARAMETER);
    *status = MS_CTS_ON;
    return TRUE;
  }
  // As the system does, a new mask completes a pending wait with no event.
  BOOL SetCommMask(HANDLE, DWORD mask) override {
    std::lock_guard<std::mutex> lock(m_);
    commMask_ = mask;
    if (waitRecord_ != nullptr) {
      *waitMask_ = 0;
      CompleteLocked(waitRecord_, 0, ERROR_SUCCESS);
      waitRecord_ = nullptr;
    }
    return TRUE;
  }
  BOOL WaitCommEvent(HANDLE, DWORD* mask, OVERLAPPED* record) override {
    std::lock_guard<std::mutex> lock(m_);
    ++eventWaitCalls_;
    if (eventWaits_ == EventWaits::kEmptyAtOnce) {
      *mask = 0;
      CompleteLocked(record, 0, ERROR_SUCCESS);
      return TRUE;
    }
    waitRecord_ = record;
    waitMask_ = mask;
    return PendLocked(record);
  }
  DWORD GetLastError() override { return lastError_; }

 private:
  struct Result {
    DWORD transferred;
    DWORD error;
  };

  BOOL FailLocked(DWORD error) {
    lastError_ = error;
    return FALSE;
  }
  BOOL PendLocked(OVERLAPPED* record) {
    ResetEvent(record->hEvent);
    return FailLocked(ERROR_IO_PENDING);
  }
  void CompleteLocked(OVERLAPPED* record, DWORD transferred, DWORD error) {
    results_[record] = Result{transferred, error};
    SetEvent(record->hEvent);
  }

  static inline thread_local DWORD lastError_ = 0;
  EventWaits eventWaits_ = EventWaits::kPend;
  bool pendingReads_ = false;
  bool modemFails_ = false;
  DWORD readStatus_ = ERROR_SUCCESS;
  DWORD lineErrors_ = 0;
  bool closed_ = false;
  std::string toHost_;
  std::string written_;
  std::vector<std::string> opened_;
  std::vector<DWORD> purges_;
  DCB dcb_{};
  COMMTIMEOUTS timeouts_{};
  DWORD commMask_ = 0;
  int eventWaitCalls_ = 0;
  OVERLAPPED* waitRecord_ = nullptr;
  DWORD* waitMask_ = nullptr;
  OVERLAPPED* readRecord_ = nullptr;
  char* readBuffer_ = nullptr;
  DWORD readCount_ = 0;
  std::map<OVERLAPPED*, Result> results_;
};
