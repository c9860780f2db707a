#include "platform/IniFile.h"

#include <vector>

#include "platform/ProfileFile.h"

namespace platform {
namespace {

// Letter case is folded for Latin and for the Cyrillic letters of cp1251, byte by byte.
unsigned char FoldCase(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDF) return static_cast<unsigned char>(c + 32);
  return c;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(static_cast<unsigned char>(a[i])) != FoldCase(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// One line of the file without its line end, and the line end as it stood.
struct Line {
  std::string text;
  std::string end;
};

std::vector<Line> SplitLines(const std::string& content) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < content.size()) {
    size_t nl = content.find('\n', pos);
    Line line;
    if (nl == std::string::npos) {
      line.text = content.substr(pos);
      pos = content.size();
    } else {
      size_t textEnd = (nl > pos && content[nl - 1] == '\r') ? nl - 1 : nl;
      line.text = content.substr(pos, textEnd - pos);
      line.end = content.substr(textEnd, nl + 1 - textEnd);
      pos = nl + 1;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// "[name]" gives name; anything else is not a section header.
bool SectionName(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return false;
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  name = Trim(line.substr(1, close - 1));
  return true;
}

// "key = value" gives the trimmed key and value; a line without "=" is no entry.
bool Entry(std::string_view line, std::string_view& key, std::string_view& value) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  return true;
}

// A value enclosed in one pair of matching quotes is read without them.
std::string Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

// Index of the line that opens the section, or -1.
long FindSection(const std::vector<Line>& lines, const std::string& section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view name;
    if (SectionName(lines[i].text, name) && SameText(name, Trim(section)))
      return static_cast<long>(i);
  }
  return -1;
}

bool HasLineBreak(const std::string& s) {
  return s.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

std::string ProfileFileProblem(const std::string& path) {
  const ProfileRead read = ReadProfileFile(path, nullptr);
  switch (read.Outcome) {
    case ProfileRead::kRead:
    case ProfileRead::kMissing:
      return "";
    case ProfileRead::kNotRegular:
      return "not a regular file";
    case ProfileRead::kTooLarge:
      return "larger than 1 MiB";
    case ProfileRead::kFailed:
      break;
  }
  return read.Reason;
}

std::string ReadProfileString(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& defaultValue) {
  std::string content;
  if (ReadProfileFile(path, &content).Outcome != ProfileRead::kRead) return defaultValue;
  const std::vector<Line> lines = SplitLines(content);
  long start = FindSection(lines, section);
  if (start < 0) return defaultValue;
  for (size_t i = static_cast<size_t>(start) + 1; i < lines.size(); ++i) {
    std::string_view name, k, v;
    if (SectionName(lines[i].text, name)) break;
    if (Entry(lines[i].text, k, v) && SameText(k, Trim(key))) return Unquote(v);
  }
  return defaultValue;
}

bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value) {
  // A line break would end the entry early and let the rest stand as lines of their own.
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  // A file that is there but cannot be read is left alone rather than replaced by one key.
  std::string content;
  const ProfileRead read = ReadProfileFile(path, &content);
  if (read.Outcome != ProfileRead::kRead && read.Outcome != ProfileRead::kMissing) return false;
  std::vector<Line> lines = SplitLines(content);
  const std::string newline =
      content.find('\n') == std::string::npos || content.find("\r\n") != std::string::npos ? "\r\n"
                                                                                           : "\n";
  const std::string entry = std::string(Trim(key)) + "=" + value;
  if (!lines.empty() && lines.back().end.empty()) lines.back().end = newline;

  long start = FindSection(lines, section);
  if (start < 0) {
    std::string header = "[";
    header += Trim(section);
    header += ']';
    lines.push_back({header, newline});
    lines.push_back({entry, newline});
  } else {
    size_t insertAt = static_cast<size_t>(start) + 1;
    bool replaced = false;
    for (size_t i = insertAt; i < lines.size(); ++i) {
      std::string_view name, k, v;
      if (SectionName(lines[i].text, name)) break;
      if (Entry(lines[i].text, k, v) && SameText(k, Trim(key))) {
        lines[i].text = entry;
        replaced = true;
        break;
      }
      if (!Trim(lines[i].text).empty()) insertAt = i + 1;
    }
    if (!replaced) lines.insert(lines.begin() + static_cast<long>(insertAt), {entry, newline});
  }
  std::string out;
  out.reserve(content.size() + entry.size() + 16);
  for (const Line& l : lines) out += l.text + l.end;
  return ReplaceProfileFile(path, out);
}

}  // namespace platform
