/*
 * Implements the byte-wise text helpers that split and clean journal records: trimming, picking
 * delimited words, walking lines, ASCII-only case-insensitive comparison, and replacing, removing
 * or cutting text. The views returned by Trim and Word, and the lines LineCursor yields, point
 * into the caller's text, so that text must outlive them.
 */
#include "receipt/TextWords.h"

#include <algorithm>

namespace receipt_text {
namespace {

bool IsTrimmed(char c) {
  // The unsigned cast keeps bytes from 0x80 up, such as cp1251 letters, from reading as negative
  // and being trimmed.
  return static_cast<unsigned char>(c) <= 0x20;
}

char FoldAscii(char c) {
  // Only 'A'..'Z' fold; other bytes compare as they are.
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsDelim(char c, std::string_view delims) {
  return delims.find(c) != std::string_view::npos;
}

}  // namespace

std::string_view Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsTrimmed(text[begin])) ++begin;
  while (end > begin && IsTrimmed(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string_view Word(std::string_view text, int n, std::string_view delims) {
  std::size_t pos = 0;
  // count grows only once per word found, so Word(",,a,,b", 2, ",") is "b". An n below 1 never
  // matches and gives an empty view.
  for (int count = 1; pos < text.size(); ++count) {
    while (pos < text.size() && IsDelim(text[pos], delims)) ++pos;
    if (pos == text.size()) break;
    std::size_t end = pos;
    while (end < text.size() && !IsDelim(text[end], delims)) ++end;
    if (count == n) return text.substr(pos, end - pos);
    pos = end;
  }
  return {};
}

bool LineCursor::Next(std::string_view& line) {
  // A trailing line end has already been consumed, so "a\n" yields one line.
  if (pos_ >= text_.size()) return false;
  std::size_t end = pos_;
  while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n') ++end;
  line = text_.substr(pos_, end - pos_);
  pos_ = end;
  if (pos_ < text_.size()) {
    const bool carriageReturn = text_[pos_] == '\r';
    ++pos_;
    // A CR followed by LF counts as one end, so "a\r\r\nb" yields "a", "" and "b".
    if (carriageReturn && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  }
  return true;
}

std::string TrimCopy(std::string_view text) {
  return std::string(Trim(text));
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldAscii(x) == FoldAscii(y);
         });
}

std::string ReplaceFirst(std::string_view text, std::string_view what, std::string_view with) {
  std::string result(text);
  // An empty `what` replaces nothing; find would otherwise match at 0.
  const std::size_t at = what.empty() ? std::string_view::npos : text.find(what);
  if (at != std::string_view::npos) result.replace(at, what.size(), with);
  return result;
}

std::string RemoveAllNoCase(std::string_view text, std::string_view what) {
  if (what.empty()) return std::string(text);
  std::string result;
  result.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // A match is skipped whole and never rescanned, so "^XA^xa" becomes "".
    if (i + what.size() <= text.size() && SameText(text.substr(i, what.size()), what)) {
      i += what.size();
    } else {
      result.push_back(text[i++]);
    }
  }
  return result;
}

std::string Cut(std::string_view text, std::size_t maxBytes) {
  // The cut counts bytes, so it may end inside a multi-byte sequence of non-cp1251 text.
  return std::string(text.substr(0, std::min(text.size(), maxBytes)));
}

}  // namespace receipt_text
