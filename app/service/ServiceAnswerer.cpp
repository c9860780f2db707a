#include "app/service/ServiceAnswerer.h"

TRefundAnswer TServiceAnswerer::Missing(const char* name) {
  if (missing_.empty() && declined_.empty()) missing_ = name;
  return {};
}

TRefundAnswer TServiceAnswerer::Answer(const std::optional<bool>& field, const char* name) {
  if (!field) return Missing(name);
  if (!*field && missing_.empty() && declined_.empty()) declined_ = name;
  return {*field, 0, ""};
}

TRefundAnswer TServiceAnswerer::Ask(const TRefundQuestion& question) {
  switch (question.Kind) {
    case TQuestionKind::CashOnly:
      return Answer(answers_.CashOnlyConfirmed, "cashOnlyConfirmed");
    case TQuestionKind::NumberMismatch:
      return Answer(answers_.NumberMismatchConfirmed, "numberMismatchConfirmed");
    case TQuestionKind::RefundAgain:
    case TQuestionKind::OtherRequest:
      // The request's "again" decides a repeat before the refund starts; asked here, it was not
      // meant.
      return Missing("again");
    case TQuestionKind::Reason:
      // A reason the refund would not offer is still passed on: the refund refuses it with its
      // reason.
      if (!answers_.Reason) return Missing("reason");
      return {true, *answers_.Reason, ""};
    case TQuestionKind::CreditNoteNo:
      if (!answers_.CreditNote) return Missing("creditNote");
      return {true, 0, *answers_.CreditNote};
    case TQuestionKind::PrinterCreditNoteNo:
      // The printer numbers the credit note itself: the request's creditNote asked for one, and
      // the answer names the number printed; the notice says so beside it.
      if (!answers_.CreditNote) return Missing("creditNote");
      infos_.push_back(question.Text);
      return {true, 0, ""};
  }
  return Missing("(unknown question)");
}
