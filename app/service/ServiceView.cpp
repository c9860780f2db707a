#include "app/service/ServiceView.h"

#include "base/RefundRuleTexts.h"
#include "base/StrResUnit.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return !part.empty() && text.find(part) != std::string::npos;
}

}  // namespace

void TServiceView::Missing(const char* name) {
  if (missing_.empty() && declined_.empty()) missing_ = name;
}

TModalResult TServiceView::Answer(const std::optional<bool>& field, const char* name) {
  if (!field) {
    Missing(name);
    return mrNo;
  }
  if (*field) return mrYes;
  if (missing_.empty() && declined_.empty()) declined_ = name;
  return mrNo;
}

TModalResult TServiceView::ConfirmYesNo(const std::string& text) {
  // The questions are told apart by the catalogue's words in them.
  if (Contains(text, msgCashOnly)) return Answer(answers_.CashOnlyConfirmed, "cashOnlyConfirmed");
  // More than the cash held is never asked: the run refuses it (cashExceedsConfirmed is ignored).
  if (Contains(text, msgCreditNoteByPrinter)) {
    // The printer numbers the credit note itself: the request's creditNote asked for one, and
    // the answer names the number printed; the notice says so beside it.
    if (!answers_.CreditNote) {
      Missing("creditNote");
      return mrNo;
    }
    infos_.push_back(text);
    return mrYes;
  }
  if (Contains(text, msgNumberInData))
    return Answer(answers_.NumberMismatchConfirmed, "numberMismatchConfirmed");
  // A question no field answers is never taken as a yes.
  Missing("(unknown question)");
  return mrNo;
}

TModalResult TServiceView::ConfirmYesNoDefaultNo(const std::string&) {
  // Only the repeat of a refunded receipt asks so; the request's "again" decides it before.
  Missing("again");
  return mrNo;
}

bool TServiceView::InputQuery(const std::string&, const std::string&, std::string& value) {
  if (!answers_.CreditNote) {
    Missing("creditNote");
    return false;
  }
  value = *answers_.CreditNote;
  return true;
}

int TServiceView::MessageDlgWithCaptions(const std::string&, TMsgDlgType,
                                         const std::vector<TMsgDlgBtn>&,
                                         const std::vector<std::string>&, const TChoiceButtons&) {
  // A reason the run would not offer is still passed on: the run refuses it with its reason.
  if (!answers_.Reason) {
    Missing("reason");
    return mrCancel;
  }
  switch (*answers_.Reason) {
    case 'O':
      return mrYes;
    case 'R':
      return mrNo;
    case 'T':
      return mrOk;
    default:
      return mrCancel;
  }
}
