/*
 * Gives the UTF-8 titles and standard button captions of the message boxes. The custom type has no
 * title, and a value outside the enum falls back to the Cancel caption.
 */
#include "app/windowlogic/DialogTexts.h"

std::string MessageBoxTitleText(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return "Внимание";
    case TMsgDlgType::mtError:
      return "Грешка";
    case TMsgDlgType::mtInformation:
      return "Информация";
    case TMsgDlgType::mtConfirmation:
      return "Потвърждение";
    case TMsgDlgType::mtCustom:
      break;
  }
  return "";
}

std::string StandardButtonText(TMsgDlgBtn kind) {
  switch (kind) {
    case TMsgDlgBtn::mbYes:
      return "&Да";
    case TMsgDlgBtn::mbNo:
      return "&Не";
    case TMsgDlgBtn::mbOK:
      return "Добре";
    case TMsgDlgBtn::mbCancel:
      return "Отказ";
  }
  return "Отказ";
}
