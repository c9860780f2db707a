#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace printer {

// The printer's text conventions: escaped free text, comma-separated answer fields and the
// numbers inside them. All texts are Windows-1251 bytes.

// CR, LF, ",", "<", ">" and "&" replaced by the printer's entity forms; "^" passes unchanged.
std::string EscapeText(const std::string& text);

// Field := text before the first ","; Rest := the text after that comma (blanks kept).
void NextField(std::string& rest, std::string& field);

// Field := text before the first blank; Rest := the text from there, leading blanks removed.
void NextWord(std::string& rest, std::string& field);

// Number of non-empty runs of characters other than ",".
int CountFields(const std::string& text);

// Leading and trailing bytes 0x00..0x20 removed.
std::string TrimText(const std::string& text);
inline bool IsBlank(const std::string& text) {
  return TrimText(text).empty();
}

// The whole text as a number (an optional sign, then digits; a decimal may carry one "."),
// nothing when it is not one or does not fit.
std::optional<int32_t> ParseInt32(const std::string& text);
std::optional<int64_t> ParseInt64(const std::string& text);
std::optional<double> ParseDecimal(const std::string& text);

// Removes every occurrence of "E:" and every byte 0xA2 (how the printer marks its error texts).
std::string StripErrorMarks(const std::string& text);

}  // namespace printer
