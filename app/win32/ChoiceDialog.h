#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "app/desk/MainView.h"

// What a caller may add to the plain choice dialog.
struct TWinChoiceOptions {
  // The button with the first focus (and Enter until the focus moves); none: OK when offered,
  // else Yes.
  std::optional<TMsgDlgBtn> DefaultButton;
  // Buttons shown but not pressable (by click, Enter, letter or focus); a disabled default falls
  // back as if none were named.
  std::vector<TMsgDlgBtn> Disabled;
  // A line in large type under the message (what a refund pays back); empty: none.
  std::wstring Detail;
};

// The standard caption of a button kind, in Bulgarian: the system's own message boxes would say
// "Yes" and "No" under Wine and on an English Windows.
std::wstring StandardCaption(TMsgDlgBtn kind);
// The title of a message box of this type ("Грешка", "Потвърждение", "Информация", ...).
std::wstring MessageBoxTitle(TMsgDlgType type);

// The message dialog with the caller's button captions, built by the program itself: the type's
// icon and Bulgarian title, the message, one push button per requested kind in the order Yes, No,
// OK, Cancel, the k-th captioned captions[k] (its standard caption when missing or blank), sized
// and placed by ArrangeButtonGeometry (a row of equal buttons, or a column when wide). Enter
// presses the button with the focus, the first focus being on the default button; Escape presses
// Cancel, else No, else OK; the close box answers Cancel's code. Each caption gets a shortcut
// letter (its first one not taken), which presses the button alone or with Alt, in either
// keyboard layout. Returns the pressed button's code (mrYes 6, mrNo 7, mrOk 1, mrCancel 2).
int MessageDlgWithCaptions(HWND owner, const std::wstring& message, TMsgDlgType type,
                           const std::vector<TMsgDlgBtn>& buttons,
                           const std::vector<std::wstring>& captions,
                           const TWinChoiceOptions& options = {});
