/*
 * Supplies the production side of the serial seam: each method passes its arguments straight to
 * the Win32 function of the same name and returns its result. The device opens for reading and
 * writing, unshared, existing devices only, overlapped. SystemSerialApi hands out one instance
 * built on its first call, so every caller shares the same object.
 */
#include "platform/win32/Win32SerialApi.h"

namespace platform::win32 {
namespace {

class SystemApi : public Win32SerialApi {
 public:
  // Overlapped mode lets reads, writes and event waits run through OVERLAPPED records that carry
  // their own events.
  HANDLE CreateFileA(const char* path) override {
    return ::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OVERLAPPED, nullptr);
  }
  BOOL CloseHandle(HANDLE device) override { return ::CloseHandle(device); }
  BOOL SetupComm(HANDLE device, DWORD inQueue, DWORD outQueue) override {
    return ::SetupComm(device, inQueue, outQueue);
  }
  BOOL SetCommState(HANDLE device, DCB* dcb) override { return ::SetCommState(device, dcb); }
  BOOL SetCommTimeouts(HANDLE device, COMMTIMEOUTS* timeouts) override {
    return ::SetCommTimeouts(device, timeouts);
  }
  // The byte count is left to GetOverlappedResult: with an OVERLAPPED record the count a
  // ReadFile or WriteFile returns may be wrong.
  BOOL ReadFile(HANDLE device, void* buffer, DWORD count, OVERLAPPED* overlapped) override {
    return ::ReadFile(device, buffer, count, nullptr, overlapped);
  }
  BOOL WriteFile(HANDLE device, const void* buffer, DWORD count, OVERLAPPED* overlapped) override {
    return ::WriteFile(device, buffer, count, nullptr, overlapped);
  }
  BOOL GetOverlappedResult(HANDLE device, OVERLAPPED* overlapped, DWORD* transferred,
                           BOOL wait) override {
    return ::GetOverlappedResult(device, overlapped, transferred, wait);
  }
  BOOL CancelIoEx(HANDLE device, OVERLAPPED* overlapped) override {
    return ::CancelIoEx(device, overlapped);
  }
  BOOL PurgeComm(HANDLE device, DWORD flags) override { return ::PurgeComm(device, flags); }
  BOOL ClearCommError(HANDLE device, DWORD* errors, COMSTAT* status) override {
    return ::ClearCommError(device, errors, status);
  }
  BOOL GetCommModemStatus(HANDLE device, DWORD* status) override {
    return ::GetCommModemStatus(device, status);
  }
  BOOL SetCommMask(HANDLE device, DWORD mask) override { return ::SetCommMask(device, mask); }
  BOOL WaitCommEvent(HANDLE device, DWORD* mask, OVERLAPPED* overlapped) override {
    return ::WaitCommEvent(device, mask, overlapped);
  }
  // Reads this thread's last error, so it must follow the failing call with no other system call
  // between them.
  DWORD GetLastError() override { return ::GetLastError(); }
};

}  // namespace

std::shared_ptr<Win32SerialApi> SystemSerialApi() {
  // A function-local static is built once, safely across threads, on first use.
  static const std::shared_ptr<Win32SerialApi> api = std::make_shared<SystemApi>();
  return api;
}

}  // namespace platform::win32
