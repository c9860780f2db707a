/*
 * Reads an answer's comma-separated text field by field: each Next call takes the leading field
 * off the remaining text, and the typed readers parse it or raise an error naming the field.
 */
#include "printer/AnswerFields.h"

#include "printer/CmdException.h"
#include "printer/ErrorMessages.h"
#include "printer/TextFields.h"

namespace printer {

// Counts fields in the whole answer as first given, so earlier Next calls do not change the
// result.
void AnswerFields::RequireAtLeast(int count) const {
  if (CountFields(all_) < count) throw ECmdException(peAnswerLength, "");
}

std::string AnswerFields::Next() {
  std::string field;
  NextField(rest_, field);
  return field;
}

int32_t AnswerFields::NextInt32(const std::string& name) {
  auto value = ParseInt32(Next());
  if (!value) throw ECmdException(peInvalidInput, name);
  return *value;
}

int64_t AnswerFields::NextInt64(const std::string& name) {
  auto value = ParseInt64(Next());
  if (!value) throw ECmdException(peInvalidInput, name);
  return *value;
}

double AnswerFields::NextHundredths(const std::string& name) {
  auto value = ParseDecimal(Next());
  if (!value) throw ECmdException(peInvalidInput, name);
  return *value / 100;
}

}  // namespace printer
