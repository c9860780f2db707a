#pragma once

#include <windows.h>

#include <string>
#include <vector>

// PortCombo: the drop-down list of the machine's ports (no free text). A screen reader hears its
// label as its name and the chosen port as its value, as the native list gives them.
class TPortCombo {
 public:
  HWND Create(HWND parent, int id, HFONT font, const std::wstring& name);
  HWND Handle() const { return hwnd_; }

  void SetItems(const std::vector<std::wstring>& items);  // nothing chosen afterwards
  void SetIndex(int index);                               // -1 or out of range: nothing chosen
  std::wstring Text() const;                              // the chosen item, "" for none
  // Eight characters of the font and the drop-down button.
  int PreferredWidth() const;

 private:
  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
};
