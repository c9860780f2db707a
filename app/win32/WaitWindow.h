#pragma once

#include <windows.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/win32/WinCommon.h"

// The running bar's thread: it draws each frame into a bitmap of its own and copies it into the
// strip through the strip's device context, which any thread may take; the window's thread stays
// free for its messages. The owner stops it and waits for it (at most one frame) before the strip
// goes away, so it never draws into a dead window.
class TWinAnimationThread {
 public:
  TWinAnimationThread(HWND strip, RECT drawRect, COLORREF background, COLORREF bar, int intervalMs);
  ~TWinAnimationThread();  // stops and waits
  TWinAnimationThread(const TWinAnimationThread&) = delete;
  TWinAnimationThread& operator=(const TWinAnimationThread&) = delete;

  void Start();
  void Terminate();  // asks the loop to stop; returns at once

 private:
  void Execute();

  HWND strip_;
  RECT rect_;
  COLORREF background_;
  COLORREF bar_;
  int intervalMs_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

// The wait window: borderless, without title bar or buttons, 391 x 77 (at 96 dpi) in the colour
// (240, 202, 166), the message in bold navy "MS Sans Serif" of 16 pixels centred above the
// 10-pixel strip where the bar runs; centred on the work area, above the other windows. The
// operator cannot close it; only HideWait does. One per program, on the window's thread.
class TWaitWindow : public TWindowBase {
 public:
  explicit TWaitWindow(HWND owner) : owner_(owner) {}
  ~TWaitWindow() override;

  // An empty text shows the default "Моля, изчакайте...".
  void ShowWait(const std::wstring& text);
  void HideWait();
  bool Shown() const { return hwnd_ != nullptr; }
  std::wstring Message() const;

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Build();
  void StartAnimation();
  void StopAnimation();

  HWND owner_;
  HWND message_ = nullptr;
  HWND strip_ = nullptr;
  HBRUSH background_ = nullptr;
  TFont font_;
  std::unique_ptr<TWinAnimationThread> animation_;
  bool closing_ = false;
};
