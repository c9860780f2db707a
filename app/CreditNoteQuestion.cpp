/*
 * Accepts a credit note number when ParseWhole64 yields a value of at least 1; AskCreditNoteNo
 * remembers only the last refused text.
 */
#include "app/CreditNoteQuestion.h"

#include <optional>

#include "app/MainView.h"
#include "app/TextUtil.h"
#include "base/CustomMessages.h"
#include "base/StrResUnit.h"

namespace {

bool IsCreditNoteNo(const std::string& text) {
  const auto number = ParseWhole64(text);
  return number && *number >= 1;
}

}  // namespace

bool AskCreditNoteNo(TMainView& view, std::string& text) {
  std::optional<std::string> refused;
  std::string typed;
  for (;;) {
    if (!view.InputQuery(msgInvoiceStorno, msgEnterCreditNoteNo, typed)) return false;
    if (IsCreditNoteNo(typed)) {
      text = typed;
      return true;
    }
    // refused starts empty, so only the same text twice running throws: "12a", "x", "12a" keeps
    // asking.
    if (refused == typed) throw EUserMsgError("", "Invalid invoice nom");
    refused = typed;
    view.ShowError(msgError + "\r" + msgInvalidInvoiceNo);
  }
}
