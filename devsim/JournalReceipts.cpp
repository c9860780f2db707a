/*
 * Parses the receipt journal text into a ReceiptJournal. LoadJournalText converts valid UTF-8 to
 * cp1251, splits the bytes at LF and hands each line, with its 1-based number, to a Loader that
 * stops at the first error. The Loader keeps two pointers: @receipt selects a receipt, @display or
 * @data selects which of its texts later lines are appended to, and @end or @device clears both.
 * The journal is assigned only after the whole text parsed without error.
 */
#include "devsim/JournalReceipts.h"

#include <cctype>
#include <fstream>
#include <iterator>

#include "platform/Cp1251.h"

namespace devsim {
namespace {

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the number of continuation bytes. 9 marks a byte that cannot
    // lead a sequence, such as 0x80 or 0xF8.
    size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
    if (extra == 9 || i + extra >= s.size()) return false;
    for (size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += extra + 1;
  }
  return true;
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Reads the file line by line; `target` is the text block being filled, if any.
class Loader {
 public:
  bool Line(std::string_view line, int number) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A line starting with "@@" is text with one @ removed, so a block line may begin with @.
    // Outside a block such a line is an error.
    if (line.substr(0, 2) == "@@") return Text(line.substr(1), number);
    if (!line.empty() && line[0] == '@') return Directive(line.substr(1), number);
    // Inside a block, blank lines and # lines are kept as text. Only outside a block are they
    // skipped as comments.
    if (target_) return Text(line, number);
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#') return true;
    return Fail(number, "text outside @display or @data");
  }
  bool Finish() { return ok_; }
  std::string error;
  ReceiptJournal result;

 private:
  bool Text(std::string_view line, int number) {
    if (!target_) return Fail(number, "text outside @display or @data");
    target_->append(line);
    target_->append("\r\n");
    return true;
  }
  bool Directive(std::string_view rest, int number) {
    std::string word, arg;
    size_t space = rest.find(' ');
    word = std::string(rest.substr(0, space));
    arg = space == std::string_view::npos ? "" : Trim(rest.substr(space + 1));
    if (word.empty() || word[0] == '#') return true;
    if (word == "receipt") return StartReceipt(arg, number);
    if (word == "display" || word == "data") {
      if (!current_) return Fail(number, "@" + word + " before @receipt");
      // Selecting a block a second time appends to what it already holds, since Text never clears
      // it.
      target_ = word == "display" ? &current_->displayText : &current_->dataText;
      return true;
    }
    if (word == "end") {
      target_ = nullptr;
      current_ = nullptr;
      return true;
    }
    if (word == "device") {
      size_t eq = arg.find('=');
      if (eq == std::string::npos || eq == 0) return Fail(number, "@device needs NAME=value");
      // Names are upper-cased to match the upper-cased lookup of the info command. A repeated name
      // keeps its last value.
      result.info[Upper(Trim(arg.substr(0, eq)))] = Trim(arg.substr(eq + 1));
      target_ = nullptr;
      current_ = nullptr;
      return true;
    }
    return Fail(number, "unknown directive @" + word);
  }
  bool StartReceipt(const std::string& arg, int number) {
    // Allowing at most nine digits keeps std::stol in range, and 0 is rejected next, so receipt
    // numbers start at 1.
    if (arg.empty() || arg.size() > 9 || arg.find_first_not_of("0123456789") != std::string::npos)
      return Fail(number, "@receipt needs a receipt number");
    long n = std::stol(arg);
    if (n <= 0) return Fail(number, "@receipt needs a receipt number");
    if (result.receipts.count(n)) return Fail(number, "receipt " + arg + " appears twice");
    // This pointer stays valid as more receipts are added, because std::map never moves its
    // elements.
    current_ = &result.receipts[n];
    target_ = nullptr;
    return true;
  }
  bool Fail(int number, const std::string& what) {
    if (ok_) error = "line " + std::to_string(number) + ": " + what;
    ok_ = false;
    return false;
  }

  bool ok_ = true;
  JournalReceipt* current_ = nullptr;
  std::string* target_ = nullptr;
};

}  // namespace

bool LoadJournalText(std::string_view text, ReceiptJournal& journal, std::string* error) {
  std::string bytes = IsValidUtf8(text) ? platform::Utf8ToCp1251(text) : std::string(text);
  Loader loader;
  size_t pos = 0;
  int number = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) end = bytes.size();
    if (!loader.Line(std::string_view(bytes).substr(pos, end - pos), ++number)) break;
    pos = end + 1;
  }
  if (!loader.Finish()) {
    if (error) *error = loader.error;
    return false;
  }
  journal = std::move(loader.result);
  return true;
}

bool LoadJournalFile(const std::string& path, ReceiptJournal& journal, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return LoadJournalText(text, journal, error);
}

}  // namespace devsim
