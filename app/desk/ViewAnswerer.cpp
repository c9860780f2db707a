/*
 * Turns each refund question into a box of the view and maps the reply back into a TRefundAnswer.
 * The question's kind picks the box: a Yes/No confirmation with Yes, No or focus-No as its
 * default, the reason choice dialog, or the credit-note input box. Tell and Busy pass straight
 * through to the information box and the wait window.
 */
#include "app/desk/ViewAnswerer.h"

#include "app/desk/MainView.h"
#include "base/StrResUnit.h"

TRefundAnswer TViewAnswerer::Ask(const TRefundQuestion& question) {
  TRefundAnswer answer;
  switch (question.Kind) {
    case TQuestionKind::CashOnly:
    case TQuestionKind::NumberMismatch:
      // A box closed without an answer gives mrCancel, which counts as No here, as it does in
      // every Yes/No case below.
      answer.Yes = view_.ConfirmYesNo(question.Text) == mrYes;
      break;
    case TQuestionKind::RefundAgain:
    case TQuestionKind::OtherRequest:
      answer.Yes = view_.ConfirmYesNoDefaultNo(question.Text) == mrYes;
      break;
    case TQuestionKind::PrinterCreditNoteNo:
      answer.Yes = view_.ConfirmYesNoFocusNo(question.Text) == mrYes;
      break;
    case TQuestionKind::Reason:
      answer.Reason = AskReason(question);
      // Yes only when a reason letter was picked; 0 means the operator cancelled.
      answer.Yes = answer.Reason != 0;
      break;
    case TQuestionKind::CreditNoteNo:
      answer = AskCreditNoteNo(question);
      break;
  }
  return answer;
}

char TViewAnswerer::AskReason(const TRefundQuestion& question) {
  // No reason is taken by a stray Enter; a change of the tax base is for invoices only, so a
  // plain receipt does not offer it.
  TChoiceButtons look;
  look.Focus = TMsgDlgBtn::mbCancel;
  // OK is the tax-base button; disabled, it stays visible but cannot be pressed.
  if (!question.TaxBaseOffered) look.Disabled = {TMsgDlgBtn::mbOK};
  const int choice = view_.MessageDlgWithCaptions(
      question.Text, TMsgDlgType::mtConfirmation,
      {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel},
      {msgReasonOperError, msgReasonReturn, msgReasonTaxBase, msgReasonCancel}, look);
  switch (choice) {
    case mrYes:
      return 'O';
    case mrNo:
      return 'R';
    case mrOk:
      return 'T';
    default:  // "Отказ", Escape, the close box, or anything unexpected
      return 0;
  }
}

TRefundAnswer TViewAnswerer::AskCreditNoteNo(const TRefundQuestion& question) {
  // A refused earlier entry gets its error box first. The input field then starts from the text
  // typed last time, and on cancel it keeps that text.
  if (question.Refused) view_.ShowError(msgError + "\r" + msgInvalidInvoiceNo);
  TRefundAnswer answer;
  answer.Text = question.Typed;
  answer.Yes = view_.InputQuery(msgInvoiceStorno, question.Text, answer.Text);
  return answer;
}

void TViewAnswerer::Tell(const std::string& text) {
  view_.ShowInfo(text);
}

void TViewAnswerer::Busy(bool busy) {
  if (busy)
    view_.ShowWait("");
  else
    view_.HideWait();
}
