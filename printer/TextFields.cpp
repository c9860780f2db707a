/*
 * Text helpers for the printer's comma-separated protocol. EscapeText turns characters that would
 * break a request into ^...; entities, and NextField, NextWord and CountFields split answers.
 * TrimText and the Parse functions read fields strictly, returning nothing rather than a partial
 * number, and StripErrorMarks cleans answer text for the error log.
 */
#include "printer/TextFields.h"

#include <charconv>

namespace printer {

std::string EscapeText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\r':
        out += "^xd;";
        break;
      case '\n':
        out += "^xa;";
        break;
      case '\t':
        // TAB separates the fields of a request: one inside a text would move the fields after
        // it (an article's tax group, price or quantity), so it goes as its hex entity too.
        out += "^x9;";
        break;
      case ',':
        out += "^x2c;";
        break;
      case '<':
        out += "^lt;";
        break;
      case '>':
        out += "^gt;";
        break;
      case '&':
        out += "^amp;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Takes the text before the first comma and removes it and the comma from rest. For example, rest
// "12,34" gives field "12" and rest "34", and the next call gives "34" and an empty rest.
void NextField(std::string& rest, std::string& field) {
  auto comma = rest.find(',');
  if (comma == std::string::npos) {
    field = rest;
    rest.clear();
    return;
  }
  field = rest.substr(0, comma);
  rest.erase(0, comma + 1);
}

// Like NextField but split on blanks, and a run of blanks is skipped whole. For example, "a   b"
// gives "a" and rest "b".
void NextWord(std::string& rest, std::string& field) {
  auto blank = rest.find(' ');
  if (blank == std::string::npos) {
    field = rest;
    rest.clear();
    return;
  }
  field = rest.substr(0, blank);
  auto next = rest.find_first_not_of(' ', blank);
  rest.erase(0, next == std::string::npos ? rest.size() : next);
}

// Counts non-empty runs between commas, so "a,,b" counts 2 and an empty text counts 0.
int CountFields(const std::string& text) {
  int count = 0;
  bool inField = false;
  for (char c : text) {
    if (c == ',') {
      inField = false;
    } else if (!inField) {
      inField = true;
      ++count;
    }
  }
  return count;
}

std::string TrimText(const std::string& text) {
  // Every byte up to 0x20 counts as space, control characters included.
  auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

namespace {

template <class Int>
std::optional<Int> ParseInteger(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars rejects a leading '+', so it is skipped here. "+-5" is refused, since the text
  // after the '+' would otherwise parse as -5.
  if (first != last && *first == '+') {
    ++first;
    if (first != last && *first == '-') return {};
  }
  Int value{};
  auto [ptr, ec] = std::from_chars(first, last, value);
  // The whole text must be consumed, so "12a" or an out-of-range value gives nothing instead of a
  // partial number.
  if (ec != std::errc() || ptr != last) return {};
  return value;
}

}  // namespace

std::optional<int32_t> ParseInt32(const std::string& text) {
  return ParseInteger<int32_t>(text);
}

std::optional<int64_t> ParseInt64(const std::string& text) {
  return ParseInteger<int64_t>(text);
}

std::optional<double> ParseDecimal(const std::string& text) {
  // Only plain decimals: no exponent, no "inf" or "nan", at least one digit.
  bool digit = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (!((c == '-' || c == '+') && i == 0) && c != '.') {
      return {};
    }
  }
  // The loop has already rejected any text without a digit, so the text is non-empty here and
  // reading its first character is in range.
  if (!digit) return {};
  const char* first = text.data();
  const char* last = first + text.size();
  if (*first == '+') ++first;
  if (first != last && *first == '-' && first != text.data()) return {};
  double value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
  if (ec != std::errc() || ptr != last) return {};
  return value;
}

std::string StripErrorMarks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Each "E:" pair is dropped, and a lone 'E' is kept.
    if (text[i] == 'E' && i + 1 < text.size() && text[i + 1] == ':') {
      ++i;
      continue;
    }
    if (static_cast<unsigned char>(text[i]) == 0xA2) continue;
    out += text[i];
  }
  return out;
}

}  // namespace printer
