// The native window against the demo device, as `storno --demo` will open it: for the scripted
// keyboard run and for trying the window by hand under Wine. Each history list the window shows
// is also written, one row a line (cp1251 cells joined by ";"), to the file named by
// STORNO_HISTORY_ROWS when that is set, so that a script can check what the operator saw.
#include <windows.h>
// windows.h first: commctrl.h builds on its types.
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/demo/DemoDevice.h"
#include "app/win32/RunWin32Window.h"
#include "app/win32/Win32MainView.h"

namespace {

class TRecordingView : public TWin32MainView {
 public:
  int ShowRefundHistory(const THistoryList& list) override {
    if (const char* path = std::getenv("STORNO_HISTORY_ROWS")) {
      std::ofstream out(path, std::ios::binary | std::ios::app);
      for (const THistoryRow& row : list.Rows) {
        std::string line;
        for (const std::string& cell : row.Cells) line += cell + ";";
        out << line << "\n";
      }
      out << "--\n";
    }
    return TWin32MainView::ShowRefundHistory(list);
  }
};

}  // namespace

int main() {
  std::string error;
  std::unique_ptr<TDemoDevice> demo = TDemoDevice::Start(error);
  if (!demo) {
    std::fprintf(stderr, "the demo device did not start: %s\n", error.c_str());
    return 1;
  }
  TStartOptions options;
  options.Demo = true;
  options.PortName = demo->PortName();
  options.WriteSettings = false;
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  int status = 0;
  {
    TRecordingView view;
    status = RunWin32WindowWith(view, options);
  }
  return status;
}
