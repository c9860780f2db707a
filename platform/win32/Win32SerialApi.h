#pragma once

// The Win32 serial calls the back end makes, behind a seam: the real ones in production, a
// scripted device in tests, for what Wine's emulation does not do (an event wait that completes
// with EV_RXCHAR, a read left pending, a purge while the monitor waits). Each method has the
// meaning and the result of the Win32 function of its name; the events in OVERLAPPED records and
// the waits on them stay real Win32 calls, so a scripted device completes an operation as the
// system does: it fills the record and sets its event.

#include <windows.h>

#include <memory>

namespace platform::win32 {

class Win32SerialApi {
 public:
  virtual ~Win32SerialApi() = default;

  // Opens the device for reading and writing, not shared, existing devices only, overlapped.
  virtual HANDLE CreateFileA(const char* path) = 0;
  virtual BOOL CloseHandle(HANDLE device) = 0;
  virtual BOOL SetupComm(HANDLE device, DWORD inQueue, DWORD outQueue) = 0;
  virtual BOOL SetCommState(HANDLE device, DCB* dcb) = 0;
  virtual BOOL SetCommTimeouts(HANDLE device, COMMTIMEOUTS* timeouts) = 0;
  virtual BOOL ReadFile(HANDLE device, void* buffer, DWORD count, OVERLAPPED* overlapped) = 0;
  virtual BOOL WriteFile(HANDLE device, const void* buffer, DWORD count,
                         OVERLAPPED* overlapped) = 0;
  virtual BOOL GetOverlappedResult(HANDLE device, OVERLAPPED* overlapped, DWORD* transferred,
                                   BOOL wait) = 0;
  virtual BOOL CancelIoEx(HANDLE device, OVERLAPPED* overlapped) = 0;
  virtual BOOL PurgeComm(HANDLE device, DWORD flags) = 0;
  virtual BOOL ClearCommError(HANDLE device, DWORD* errors, COMSTAT* status) = 0;
  virtual BOOL GetCommModemStatus(HANDLE device, DWORD* status) = 0;
  virtual BOOL SetCommMask(HANDLE device, DWORD mask) = 0;
  virtual BOOL WaitCommEvent(HANDLE device, DWORD* mask, OVERLAPPED* overlapped) = 0;
  // The error number of the last failed call of this thread.
  virtual DWORD GetLastError() = 0;
};

// The system's own calls.
std::shared_ptr<Win32SerialApi> SystemSerialApi();

}  // namespace platform::win32
