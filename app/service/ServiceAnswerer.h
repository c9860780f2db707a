#pragma once

#include <optional>
#include <string>
#include <vector>

#include "refund/RefundQuestion.h"

// The answers a refund request carries, one for each question a refund can ask.
struct TServiceAnswers {
  std::optional<char> Reason;  // 'O', 'R' or 'T'
  std::optional<std::string> CreditNote;
  std::optional<bool> CashOnlyConfirmed;
  std::optional<bool> NumberMismatchConfirmed;
};

// The refund's questions answered from the request's fields, by the question's kind. The first
// question whose field the request left out is recorded (and declined, which ends the refund
// quietly), so that the service can answer naming that field; so is the first field whose answer
// declined. What the refund tells the operator is kept for the answer.
class TServiceAnswerer final : public TRefundAnswerer {
 public:
  explicit TServiceAnswerer(TServiceAnswers answers) : answers_(std::move(answers)) {}

  // The field the refund needed and the request did not carry ("" when none).
  const std::string& MissingField() const { return missing_; }
  // The field whose answer (false) stopped the refund ("" when none).
  const std::string& DeclinedField() const { return declined_; }
  // What the refund told the operator (cp1251).
  const std::vector<std::string>& Infos() const { return infos_; }

  TRefundAnswer Ask(const TRefundQuestion& question) override;
  void Tell(const std::string& text) override { infos_.push_back(text); }

 private:
  // The answer of a yes/no field: Yes when true; No (recorded) when false or left out.
  TRefundAnswer Answer(const std::optional<bool>& field, const char* name);
  TRefundAnswer Missing(const char* name);

  TServiceAnswers answers_;
  std::string missing_, declined_;
  std::vector<std::string> infos_;
};
