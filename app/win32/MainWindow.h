#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "app/win32/PortCombo.h"
#include "app/win32/PreviewPane.h"
#include "app/win32/RecieptNoEdit.h"
#include "app/win32/WinCommon.h"

// The main window's controls: every control with its caption, kind and state at start, its
// layout at the monitor's scale, the keyboard paths and the splitter between the receipt and the
// preview. It holds no behaviour of the workstation; the view wires the events to TMainForm.
class TWin32MainWindow : public TWindowBase {
 public:
  TWin32MainWindow();

  TRecieptNoEdit eRecieptNo;
  HWND btnSearch = nullptr;
  TPortCombo PortCombo;
  HWND btnTestPrn = nullptr;
  HWND MemoReciept = nullptr;
  TPreviewPane Preview;
  HWND OKbtn = nullptr;
  HWND Cancelbtn = nullptr;
  HWND StatusBar = nullptr;  // sBar: panels 1 to 3 and a note on the operator's last input

  // The events, set by the view.
  std::function<void()> OnSearch;       // "Търси"
  std::function<void()> OnNumberEnter;  // Enter in the receipt-number field
  std::function<void()> OnTest;         // "Тест"
  std::function<void()> OnRefund;       // "&Сторниране"
  std::function<void()> OnHistory;      // "&История на сторнирането" (F9)
  std::function<void()> OnRepeat;      // "&Повторно сторниране..." (Ctrl+Shift+R)
  std::function<void()> OnPortChosen;  // the operator chose a port
  std::function<bool()> OnCloseQuery;  // any attempt to close: true lets the window close
  std::function<void()> OnActionDone;  // kActionDoneMessage
  std::function<void(std::function<void()>*)> OnRunOnGui;  // kRunOnGuiMessage

  void SetStatusPanel(int panel, const std::wstring& text);  // 1 to 3
  void SetNote(const std::wstring& text);
  void SetMemoText(const std::wstring& text);
  // Whether the operator can use the window (off while an action runs).
  void SetInputEnabled(bool enabled);
  bool InputEnabled() const { return inputEnabled_; }
  void SetRefundEnabled(bool enabled);
  bool RefundEnabled() const { return refundEnabled_; }
  // Whether the receipt held can only be refunded again (the repeat command).
  void SetRepeatAllowed(bool allowed);
  // The receipt pane's width (the splitter's position).
  int MemoWidth() const { return memoWidth_; }
  void SetMemoWidth(int width);
  // The smallest client size that shows every control.
  SIZE UsableMinimum() const;
  // The focus to the receipt number with its text selected, when the window takes input.
  void GoToNumber();
  // The window's own keys, before the keyboard navigation: true when the message was taken.
  bool PreTranslate(MSG& msg);

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Build();
  void MakeFonts();
  void Layout();
  void Command(int id, int code);
  bool Mnemonic(wchar_t typed);
  RECT SplitterRect() const;
  std::vector<HWND> InputControls() const;

  HWND heading_ = nullptr;
  HWND prompt_ = nullptr;
  HWND portLabel_ = nullptr;
  HMENU menu_ = nullptr;
  HMENU fileMenu_ = nullptr;
  TFont font_, bold_, memoFont_;
  int memoWidth_ = 0;
  int dpi_ = 96;
  bool dragging_ = false;
  int dragOffset_ = 0;
  bool inputEnabled_ = true;
  bool refundEnabled_ = false;
  bool repeatAllowed_ = false;
  HWND lastFocus_ = nullptr;
};
