/*
 * Both boxes go through MessageDlgWithCaptions: a message gets a single OK button, a question gets
 * Yes and No with the caller's default button.
 */
#include "app/win32/MessageBoxes.h"

#include "app/win32/ChoiceDialog.h"

void ShowMessageBox(HWND owner, const std::wstring& text, TMsgDlgType type) {
  MessageDlgWithCaptions(owner, text, type, {TMsgDlgBtn::mbOK}, {});
}

TModalResult AskYesNo(HWND owner, const std::wstring& text, TMsgDlgBtn focus) {
  TWinChoiceOptions options;
  options.DefaultButton = focus;
  const int result = MessageDlgWithCaptions(owner, text, TMsgDlgType::mtConfirmation,
                                            {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, {}, options);
  // Any result other than mrYes or mrNo becomes mrCancel.
  return result == mrYes ? mrYes : result == mrNo ? mrNo : mrCancel;
}
