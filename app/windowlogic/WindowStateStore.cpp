/*
 * Reads and writes the main window's stored state, key by key, in the settings file's window-state
 * section. ReadWindowState parses each key on its own, so a garbled key leaves only its own field
 * empty. WriteWindowState writes only the fields that hold values and reports whether every write
 * succeeded.
 */
#include "app/windowlogic/WindowStateStore.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <vector>

#include "platform/IniFile.h"
#include "refund/SearchInput.h"

namespace {

std::string Read(const std::string& path, const char* key) {
  return platform::ReadProfileString(path, kWindowStateSection, key, "");
}

bool Write(const std::string& path, const char* key, const std::string& value) {
  return platform::WriteProfileString(path, kWindowStateSection, key, value);
}

std::optional<int> ParseInt(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  // The whole text must be one int, with no sign '+', no spaces and nothing out of range, or there
  // is no value.
  if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

std::optional<TWindowRect> ParseRect(const std::string& text) {
  std::vector<int> values;
  std::size_t start = 0;
  // The <= lets a trailing comma yield an empty last piece, which fails to parse: "1,2,3," is
  // rejected, and so is "1,,2,3".
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::size_t stop = comma == std::string::npos ? text.size() : comma;
    const auto value = ParseInt(text.substr(start, stop - start));
    if (!value) return std::nullopt;
    values.push_back(*value);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Exactly four numbers are needed, in the order Left, Top, Right, Bottom.
  if (values.size() != 4) return std::nullopt;
  return TWindowRect{values[0], values[1], values[2], values[3]};
}

std::string RectText(const TWindowRect& r) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d", r.Left, r.Top, r.Right, r.Bottom);
  return buffer;
}

// A frame of positive width and height that an int can hold (the far edge minus the near one
// could otherwise overflow).
bool HasSize(const TWindowRect& r) {
  // The subtraction is done in long long: Left = INT_MIN with Right = INT_MAX gives 4294967295,
  // which is rejected.
  const auto positiveInt = [](long long extent) { return extent > 0 && extent <= INT_MAX; };
  return positiveInt(static_cast<long long>(r.Right) - r.Left) &&
         positiveInt(static_cast<long long>(r.Bottom) - r.Top);
}

std::optional<TWindowPlacement> ReadPlacement(const std::string& path) {
  const auto flags = ParseInt(Read(path, "Flags"));
  const auto showCmd = ParseInt(Read(path, "ShowCmd"));
  const auto minMax = ParseRect(Read(path, "MinMaxPos"));
  const auto norm = ParseRect(Read(path, "NormPos"));
  const auto ppi = ParseInt(Read(path, "PixelsPerInch"));
  const auto visible = ParseInt(Read(path, "Visible"));
  // Only NormPos is required; every other missing or garbled key keeps its default.
  if (!norm || !HasSize(*norm)) return std::nullopt;
  TWindowPlacement p;
  p.NormPos = *norm;
  if (flags) p.Flags = *flags;
  if (showCmd) p.ShowCmd = *showCmd;
  if (minMax) p.MinMaxPos = *minMax;
  if (ppi && *ppi > 0) p.PixelsPerInch = *ppi;
  if (visible) p.Visible = *visible != 0;
  return p;
}

// The field is one line of an INI file: line breaks would start new keys.
std::string OneTrimmedLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

bool WritePlacement(const std::string& path, const TWindowPlacement& p) {
  bool ok = Write(path, "Flags", std::to_string(p.Flags));
  // Write comes before && ok, so a failed key never short-circuits the keys after it.
  ok = Write(path, "ShowCmd", std::to_string(p.ShowCmd)) && ok;
  ok = Write(path, "MinMaxPos", RectText(p.MinMaxPos)) && ok;
  ok = Write(path, "NormPos", RectText(p.NormPos)) && ok;
  ok = Write(path, "PixelsPerInch", std::to_string(p.PixelsPerInch)) && ok;
  return Write(path, "Visible", p.Visible ? "1" : "0") && ok;
}

}  // namespace

TWindowState ReadWindowState(const std::string& iniPath) {
  TWindowState state;
  state.Placement = ReadPlacement(iniPath);
  state.Splitter1_Left = ParseInt(Read(iniPath, "Splitter1_Left"));
  state.MemoReciept_Width = ParseInt(Read(iniPath, "MemoReciept_Width"));
  const std::string text = Read(iniPath, "eRecieptNo_Text");
  // Read returns "" for a missing key, so an empty stored text counts as absent.
  if (!text.empty()) state.eRecieptNo_Text = text;
  return state;
}

bool WriteWindowState(const std::string& iniPath, const TWindowState& state) {
  bool ok = true;
  // Fields without a value leave their keys in the file as they were.
  if (state.Placement) ok = WritePlacement(iniPath, *state.Placement);
  if (state.Splitter1_Left)
    ok = Write(iniPath, "Splitter1_Left", std::to_string(*state.Splitter1_Left)) && ok;
  if (state.MemoReciept_Width)
    ok = Write(iniPath, "MemoReciept_Width", std::to_string(*state.MemoReciept_Width)) && ok;
  // Only a number the search would take is worth offering at the next start; anything else
  // leaves the last good one in place.
  if (state.eRecieptNo_Text) {
    const std::string number = OneTrimmedLine(*state.eRecieptNo_Text);
    // RecieptNumberOf must give a positive number for the trimmed text to be written.
    if (RecieptNumberOf(number) > 0) ok = Write(iniPath, "eRecieptNo_Text", number) && ok;
  }
  return ok;
}
