#pragma once

#include <cstdint>
#include <string>

namespace printer {

// Reads the comma-separated fields of an answer one by one; a field that must be a number and
// is not raises ECmdException 201 with the field's bracketed name.
class AnswerFields {
 public:
  explicit AnswerFields(std::string text) : rest_(std::move(text)) {}

  // Raises 200 with an empty detail when the answer has fewer than `count` fields.
  void RequireAtLeast(int count) const;
  bool HasMore() const { return !rest_.empty(); }
  std::string Next();
  int32_t NextInt32(const std::string& name);
  int64_t NextInt64(const std::string& name);
  // A decimal count of hundredths, divided by 100.
  double NextHundredths(const std::string& name);

 private:
  std::string rest_;
  std::string all_ = rest_;
};

}  // namespace printer
