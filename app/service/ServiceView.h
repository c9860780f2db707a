#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/MainView.h"

// The answers a refund request carries, one for each question a refund can ask.
struct TServiceAnswers {
  std::optional<char> Reason;  // 'O', 'R' or 'T'
  std::optional<std::string> CreditNote;
  std::optional<bool> CashOnlyConfirmed;
  std::optional<bool> NumberMismatchConfirmed;
};

// The view of a run without a window: each question is answered from the request's field for it.
// The first question whose field the request left out is recorded (and declined, which ends the
// run quietly), so that the service can answer naming that field; so is the first field whose
// answer declined. Boxes are kept for the answer; the rest shows nothing.
class TServiceView final : public TMainView {
 public:
  explicit TServiceView(TServiceAnswers answers) : answers_(std::move(answers)) {}

  // The field the run needed and the request did not carry ("" when none).
  const std::string& MissingField() const { return missing_; }
  // The field whose answer (false) stopped the run ("" when none).
  const std::string& DeclinedField() const { return declined_; }
  // What the run told the operator (cp1251).
  const std::vector<std::string>& Infos() const { return infos_; }
  const std::vector<std::string>& Errors() const { return errors_; }
  const std::string& Memo() const { return memo_; }

  std::string RecieptNoText() override { return recieptNo_; }
  void SetRecieptNoText(const std::string& text) override { recieptNo_ = text; }
  void FocusRecieptNo() override {}
  void SetMemoReciept(const std::string& text) override { memo_ = text; }
  void SetPlanText(const std::string&) override {}
  void SetPreview(const TRefundPreview&) override {}
  void SetRefundEnabled(bool) override {}
  void SetPortItems(const std::vector<std::string>&) override {}
  void SetPortIndex(int) override {}
  std::string PortComboText() override { return ""; }
  void SetStatusPanel(int, const std::string&) override {}
  void ShowError(const std::string& text) override { errors_.push_back(text); }
  void ShowInfo(const std::string& text) override { infos_.push_back(text); }
  TModalResult ConfirmYesNo(const std::string& text) override;
  TModalResult ConfirmYesNoDefaultNo(const std::string& text) override;
  bool InputQuery(const std::string& caption, const std::string& prompt,
                  std::string& value) override;
  int MessageDlgWithCaptions(const std::string& message, TMsgDlgType type,
                             const std::vector<TMsgDlgBtn>& buttons,
                             const std::vector<std::string>& captions,
                             const TChoiceButtons& look = {}) override;
  int ShowRefundHistory(const THistoryList&) override { return 0; }
  void ShowWait(const std::string&) override {}
  void HideWait() override {}

 private:
  // The answer of a yes/no field: Yes when true; No (recorded) when false or left out.
  TModalResult Answer(const std::optional<bool>& field, const char* name);
  void Missing(const char* name);

  TServiceAnswers answers_;
  std::string recieptNo_, memo_, missing_, declined_;
  std::vector<std::string> infos_, errors_;
};
