#pragma once

#include <windows.h>

#include <functional>
#include <string>

// What every native window of the workstation shares: its window-class plumbing, fonts at the
// monitor's scale, accessible names, centring, measured text and the modal loop of its dialogs.

// Messages of the window's own.
inline constexpr UINT kRunOnGuiMessage = WM_APP + 1;  // lParam: std::function<void()>* to run
inline constexpr UINT kActionDoneMessage = WM_APP + 2;
inline constexpr UINT kDispatchMessage = WM_APP + 3;  // lParam: a heap std::function<void()>
inline constexpr UINT kChosenMessage = WM_APP + 4;    // the article choice settled

// A window of this program: the class's window procedure hands each message to the object that
// created the window.
class TWindowBase {
 public:
  TWindowBase() = default;
  virtual ~TWindowBase();
  TWindowBase(const TWindowBase&) = delete;
  TWindowBase& operator=(const TWindowBase&) = delete;

  HWND Handle() const { return hwnd_; }

 protected:
  // Registers the class on first use (background: a brush, or a COLOR_ index + 1).
  HWND Create(const wchar_t* className, DWORD exStyle, DWORD style, const std::wstring& title,
              int width, int height, HWND owner, HBRUSH background);
  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

// A font handle that deletes itself.
class TFont {
 public:
  TFont() = default;
  explicit TFont(HFONT font) : font_(font) {}
  ~TFont() { Reset(); }
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;
  TFont& operator=(TFont&& other) noexcept {
    if (this != &other) {
      Reset();
      font_ = other.font_;
      other.font_ = nullptr;
    }
    return *this;
  }
  HFONT Get() const { return font_; }
  void Reset() {
    if (font_) DeleteObject(font_);
    font_ = nullptr;
  }

 private:
  HFONT font_ = nullptr;
};

// The window's dots per inch (96 where the system says nothing).
int DpiOf(HWND hwnd);
// Pixels at 96 dpi to the window's.
int Scaled(HWND hwnd, int pixels);

// The desktop's message font at the window's scale, `factor` times its size.
HFONT MakeUiFont(HWND hwnd, double factor = 1.0, bool bold = false);
// A named font of `pixels` character height at 96 dpi, scaled to the window's.
HFONT MakeNamedFont(HWND hwnd, const wchar_t* face, int pixels, bool bold, bool fixedPitch);

void SetFont(HWND control, HFONT font);

// A child control of `parent` with its id, class, style and text.
HWND MakeControl(HWND parent, const wchar_t* className, const std::wstring& text, DWORD style,
                 int id, DWORD exStyle = 0);

// The name (and description) a screen reader gives the control, where its own text or the label
// before it does not name it well enough. Quietly nothing where the system cannot keep it.
void SetAccessibleName(HWND control, const std::wstring& name);
void SetAccessibleDescription(HWND control, const std::wstring& description);

// The work area of the monitor the window is on (of the primary one without a window).
RECT WorkAreaOf(HWND hwnd);
// Moves the window to the middle of the work area of `nearTo` (its own when null).
void CentreOnWorkArea(HWND window, HWND nearTo = nullptr);

// The size of a text in a font; wrapped at `wrapWidth` when that is above 0.
SIZE MeasureText(HWND hwnd, HFONT font, const std::wstring& text, int wrapWidth = 0);

// The outer size of a window whose client area is width x height.
SIZE FrameSizeFor(HWND hwnd, int width, int height);

// Runs a dialog modally: its owner takes no input meanwhile, and messages go first to `keys`
// (true: taken), then to the dialog's keyboard navigation (Tab, arrows). Returns when `done` is
// set or the program is quitting (WM_QUIT is passed on). The dialog is destroyed afterwards.
void RunModal(HWND dialog, HWND owner, const bool& done, const std::function<bool(MSG&)>& keys);

// Whether the key with this virtual-key code is held down now.
bool KeyDown(int virtualKey);

// Whether the control is meant to show (its own WS_VISIBLE, whether or not its window shows yet).
bool Shown(HWND control);

// Each column of a report list view as wide as its heading and its widest cell.
void FitListColumns(HWND list);

// The class name of a window, to tell a button from an edit.
bool IsButton(HWND hwnd);
