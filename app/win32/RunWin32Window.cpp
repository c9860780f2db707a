#include "app/win32/RunWin32Window.h"

#include <windows.h>
// windows.h first: the others build on its types.
#include <commctrl.h>
#include <ole2.h>

#include <memory>

#include "app/desk/MainUnit.h"
#include "app/win32/Win32MainView.h"
#include "serial/MyCPort.h"

namespace {

// The serial port's event monitor reaches the window's thread through its message queue; it
// never waits there itself, so a busy window cannot block the line.
class TSerialDispatchHook {
 public:
  explicit TSerialDispatchHook(HWND window) {
    TCustomComPort::SetDefaultMainThreadDispatch([window](std::function<void()> work) {
      auto posted = std::make_unique<std::function<void()>>(std::move(work));
      if (IsWindow(window) &&
          PostMessageW(window, kDispatchMessage, 0, reinterpret_cast<LPARAM>(posted.get()))) {
        posted.release();
        return;
      }
      (*posted)();
    });
  }
  ~TSerialDispatchHook() { TCustomComPort::SetDefaultMainThreadDispatch(nullptr); }
  TSerialDispatchHook(const TSerialDispatchHook&) = delete;
  TSerialDispatchHook& operator=(const TSerialDispatchHook&) = delete;
};

void InitControls() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);
}

}  // namespace

int RunWin32WindowWith(TWin32MainView& view, const TStartOptions& options) {
  TSerialDispatchHook serialHook(view.Window().Handle());
  int status = 0;
  {
    TMainForm form(view, options);
    view.SetForm(&form);
    form.FormCreate();
    view.FirstShow(SW_SHOWDEFAULT);
    MSG msg;
    while (true) {
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got <= 0) {
        status = got == 0 ? static_cast<int>(msg.wParam) : 1;
        break;
      }
      if (view.Window().PreTranslate(msg)) continue;
      if (IsWindow(view.Window().Handle()) && IsDialogMessageW(view.Window().Handle(), &msg))
        continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    view.WaitForAction();
    view.SetForm(nullptr);
  }
  return status;
}

int RunWin32Window(int, char**, const TStartOptions& options) {
  // Per-monitor scale where the manifest did not say it already (an executable without it).
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  InitControls();
  OleInitialize(nullptr);
  int status = 0;
  {
    TWin32MainView view;
    status = RunWin32WindowWith(view, options);
  }
  OleUninitialize();
  return status;
}
