#pragma once

#include <windows.h>

#include <functional>

// eRecieptNo: the receipt-number field. Digits only: a letter typed or a paste with anything else
// is refused whole (a paste cut short would search another receipt) and OnRefused says so. Its
// text is selected whenever it takes the focus, so a new number replaces the last one; it is as
// wide as ten digits.
class TRecieptNoEdit {
 public:
  HWND Create(HWND parent, int id, HFONT font);
  HWND Handle() const { return hwnd_; }
  // Ten digits and a little room, in the field's font.
  int PreferredWidth() const;
  // The focus here with the text selected (the keyboard's way to the field from anywhere).
  void TakeFocus();

  std::function<void()> OnRefused;

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR id, DWORD_PTR self);
  bool PasteIsDigits() const;

  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  bool selectOnClick_ = false;
};
