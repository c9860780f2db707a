#pragma once

#include "refund/RefundQuestion.h"

class TMainView;

// The refund's questions asked of the operator through a view: each kind in its own box, with
// the question's text. The repeat of a refund and another request printed after an interrupted
// one are asked with No as the default, the printer's own credit-note number with the focus on
// No, the reason with the focus on "Отказ" and the change of the tax base offered for invoices
// only.
class TViewAnswerer final : public TRefundAnswerer {
 public:
  explicit TViewAnswerer(TMainView& view) : view_(view) {}

  TRefundAnswer Ask(const TRefundQuestion& question) override;
  void Tell(const std::string& text) override;
  void Busy(bool busy) override;

 private:
  char AskReason(const TRefundQuestion& question);
  TRefundAnswer AskCreditNoteNo(const TRefundQuestion& question);

  TMainView& view_;
};
