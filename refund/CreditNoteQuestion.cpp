#include "refund/CreditNoteQuestion.h"

#include "base/CustomMessages.h"
#include "base/StrResUnit.h"
#include "refund/RefundQuestion.h"
#include "refund/TextUtil.h"

namespace {

bool IsCreditNoteNo(const std::string& text) {
  const auto number = ParseWhole64(text);
  return number && *number >= 1;
}

}  // namespace

bool AskCreditNoteNo(TRefundAnswerer& answerer, std::string& text) {
  TRefundQuestion question{TQuestionKind::CreditNoteNo, msgEnterCreditNoteNo};
  for (;;) {
    const TRefundAnswer answer = answerer.Ask(question);
    if (!answer.Yes) return false;
    if (IsCreditNoteNo(answer.Text)) {
      text = answer.Text;
      return true;
    }
    if (question.Refused && question.Typed == answer.Text)
      throw EUserMsgError("", "Invalid invoice nom");
    question.Typed = answer.Text;
    question.Refused = true;
  }
}
