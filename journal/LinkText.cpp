#include "journal/LinkText.h"

namespace journal {

std::string FirstWord(std::string_view commandLine) {
  std::string word;
  bool quoted = false;
  for (char c : commandLine) {
    if (c == '"') {
      // A quote only toggles quoting and is dropped: "a b" c yields a b.
      quoted = !quoted;
      continue;
    }
    if (c == ' ' && !quoted) break;
    word += c;
  }
  return word;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(pos));
      break;
    }
    lines.emplace_back(text.substr(pos, end - pos));
    pos = end + 1;
    // A CR directly followed by LF counts as one break: "a\r\r\nb" gives a, an empty line, b.
    if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  }
  return lines;
}

}  // namespace journal
