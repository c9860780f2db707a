#pragma once

#include <optional>
#include <string>

// The window-state store: where the main window stood and three of its control properties, kept in
// section "OTHER" of the settings file. Every key is written on its own, so the other keys of the
// section ("OPENCASHDRW" among them) stay as they are.

struct TWindowRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TWindowRect&) const = default;
};

inline constexpr int kShowNormal = 1;
inline constexpr int kShowMinimized = 2;
inline constexpr int kShowMaximized = 3;

struct TWindowPlacement {
  int Flags = 0;
  int ShowCmd = kShowNormal;
  TWindowRect MinMaxPos{-1, -1, -1, -1};
  TWindowRect NormPos;  // the normal (not maximised) frame of the window
  int PixelsPerInch = 96;
  bool Visible = true;
  bool operator==(const TWindowPlacement&) const = default;
};

struct TWindowState {
  std::optional<TWindowPlacement> Placement;  // none when never stored or unreadable
  std::optional<int> Splitter1_Left;
  std::optional<int> MemoReciept_Width;
  std::optional<std::string> eRecieptNo_Text;  // cp1251
  bool operator==(const TWindowState&) const = default;
};

inline constexpr const char* kWindowStateSection = "OTHER";

// Reads what was stored; a missing or garbled key leaves its field empty.
TWindowState ReadWindowState(const std::string& iniPath);

// Writes every field that holds a value; the receipt-number text is stored trimmed and on one
// line, and only when it then is a valid receipt number. Returns false when the file could not be
// written.
bool WriteWindowState(const std::string& iniPath, const TWindowState& state);
