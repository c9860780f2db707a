#pragma once

#include <string>
#include <string_view>

// Byte-wise text helpers for the journal's cp1251 records. Letter case is folded for ASCII only,
// as the record tags and keywords are ASCII.
namespace receipt_text {

// Removes blanks and control characters (every byte up to 0x20) from both ends.
std::string_view Trim(std::string_view text);

// Word `n` (1-based) of `text`: the n-th maximal run of bytes none of which is in `delims`.
// Runs of delimiters count as one separator and leading delimiters are skipped, so empty fields
// never count. A missing word is empty.
std::string_view Word(std::string_view text, int n, std::string_view delims);

// Walks the lines of a text without copying it. CR, LF and CR LF each end one line; a final line
// end opens no further line.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {}
  bool Next(std::string_view& line);

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Trim, as a string of its own.
std::string TrimCopy(std::string_view text);

bool SameText(std::string_view a, std::string_view b);

// `text` with the first occurrence of `what` (exact bytes) replaced by `with`.
std::string ReplaceFirst(std::string_view text, std::string_view what, std::string_view with);

// `text` with every occurrence of `what` removed, ASCII letter case ignored.
std::string RemoveAllNoCase(std::string_view text, std::string_view what);

// At most `maxBytes` bytes of `text` (one cp1251 character per byte).
std::string Cut(std::string_view text, std::size_t maxBytes);

}  // namespace receipt_text
