/*
 * Encodes a RefundAttempt as a space-separated text line and decodes it again. LineWriter appends
 * each field after the tag, escaping bytes as %XX, and seals the line with a hex FNV-1a sum of
 * everything before " #". ParseAttemptLine checks that sum first, then LineReader splits the body
 * at spaces and hands out fields in the writer's order. Reader errors only set a flag, so parsing
 * runs to the end and rejects the line once if a field failed, was missing or was left over.
 */
#include "register/AttemptText.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace refreg {

namespace {

// "A2" lines carry the desk after the printer's serial; "A1" lines, kept by the program before
// desks had an identity, are still read (with no desk) so that no kept update is lost.
constexpr std::string_view kTag = "A3";
constexpr std::string_view kTagBeforePayout = "A2";
// The older tags are accepted for reading only; LineWriter always starts a line with kTag.
constexpr std::string_view kTagBeforeDesks = "A1";
// A field may begin with '#', but the sum is appended after every field, so the parser looks for
// the last " #".
constexpr std::string_view kSumMark = " #";

uint32_t CheckSum(std::string_view text) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

std::string Hex32(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// Each field is preceded by exactly one space, so the body splits back into fields at single
// spaces.
class LineWriter {
 public:
  LineWriter() : line_(kTag) {}
  void Bytes(std::string_view bytes) {
    line_ += ' ';
    for (unsigned char c : bytes) {
      // Only printable ASCII other than '%' passes through. A space, control byte or byte above
      // 0x7E becomes %XX in upper-case hex: a space gives %20. An empty field leaves two spaces in
      // a row.
      if (c > 0x20 && c < 0x7F && c != '%') {
        line_ += static_cast<char>(c);
      } else {
        char code[4];
        std::snprintf(code, sizeof code, "%%%02X", c);
        line_ += code;
      }
    }
  }
  void Int(int64_t value) { line_ += ' ' + std::to_string(value); }
  // The sum covers the tag and all fields as written, escapes included, but not the mark itself.
  std::string Done() const { return line_ + std::string(kSumMark) + Hex32(CheckSum(line_)); }

 private:
  std::string line_;
};

// Only upper-case hex digits are accepted, as LineWriter writes them, so a lower-case escape marks
// the line bad.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class LineReader {
 public:
  explicit LineReader(std::string_view body) {
    size_t start = 0;
    for (;;) {
      const size_t space = body.find(' ', start);
      // Consecutive spaces yield empty fields, which is how an empty byte string comes back. When
      // no space remains, npos makes substr take the rest of the body.
      fields_.push_back(body.substr(start, space - start));
      if (space == std::string_view::npos) break;
      start = space + 1;
    }
  }
  std::string_view Tag() { return Next(); }
  std::string Bytes() {
    const std::string_view field = Next();
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
      if (field[i] != '%') {
        out += field[i];
        continue;
      }
      // A '%' needs two hex digits after it; otherwise the line is flagged bad and decoding goes
      // on past it.
      const int hi = i + 2 < field.size() ? HexDigit(field[i + 1]) : -1;
      const int lo = hi >= 0 ? HexDigit(field[i + 2]) : -1;
      if (lo < 0) ok_ = false;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    return out;
  }
  template <class Number>
  Number Int() {
    const std::string_view field = Next();
    Number value{};
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    // An empty field, a value followed by other characters, or a value out of Number's range each
    // mark the line bad.
    if (ec != std::errc() || end != field.data() + field.size() || field.empty()) ok_ = false;
    return value;
  }
  bool Flag() {
    const auto value = Int<int>();
    if (value != 0 && value != 1) ok_ = false;
    return value == 1;
  }
  // True only when every read succeeded and every field was consumed, so a line with an extra
  // field is rejected too.
  bool Complete() const { return ok_ && next_ == fields_.size(); }

 private:
  std::string_view Next() {
    // Reading past the last field flags the line bad and returns an empty field.
    if (next_ < fields_.size()) return fields_[next_++];
    ok_ = false;
    return {};
  }
  std::vector<std::string_view> fields_;
  size_t next_ = 0;
  bool ok_ = true;
};

}  // namespace

// This sequence is the format and ParseAttemptLine reads it in the same order. State comes before
// Note, Payout and Part here, unlike the database, where state is the last column.
std::string AttemptLine(const RefundAttempt& a) {
  LineWriter w;
  w.Int(a.Id);
  w.Bytes(a.StartedAt);
  w.Bytes(a.EndedAt);
  w.Bytes(a.PrinterFmin);
  w.Bytes(a.PrinterSerial);
  w.Bytes(a.DeskId);
  w.Bytes(a.RequestId);
  w.Bytes(a.ReceiptFmin);
  w.Int(a.ReceiptNo);
  w.Bytes(a.UniqueSaleNo);
  w.Bytes(a.ReceiptDate);
  w.Bytes(std::string_view(&a.Reason, 1));
  w.Int(a.CreditNoteNo);
  w.Int(a.ArticlesTotalCents);
  w.Int(a.PaidBackCents);
  w.Bytes(a.Articles);
  w.Int(a.OpenAllReceipt);
  w.Int(a.OpenFiscReceipt);
  w.Int(a.CloseAllReceipt);
  w.Int(a.CloseFiscReceipt);
  w.Int(a.PaymentsSent);
  w.Int(a.PaymentsComplete ? 1 : 0);
  w.Bytes(a.ClientBlock);
  w.Bytes(a.OsUser);
  w.Bytes(a.ProgramVersion);
  w.Bytes(a.Host);
  w.Int(a.IsRepeat ? 1 : 0);
  w.Bytes(StateName(a.State));
  w.Bytes(a.Note);
  w.Bytes(a.Payout);
  w.Int(a.Part);
  return w.Done();
}

std::optional<RefundAttempt> ParseAttemptLine(std::string_view line) {
  const size_t mark = line.rfind(kSumMark);
  if (mark == std::string_view::npos) return std::nullopt;
  const std::string_view body = line.substr(0, mark);
  // A line whose sum does not match, such as one cut off mid-write, gives nothing before any field
  // is read.
  if (line.substr(mark + kSumMark.size()) != Hex32(CheckSum(body))) return std::nullopt;
  LineReader r(body);
  const std::string_view tag = r.Tag();
  if (tag != kTag && tag != kTagBeforePayout && tag != kTagBeforeDesks) return std::nullopt;
  RefundAttempt a;
  a.Id = r.Int<int64_t>();
  a.StartedAt = r.Bytes();
  a.EndedAt = r.Bytes();
  a.PrinterFmin = r.Bytes();
  a.PrinterSerial = r.Bytes();
  // A1 lines have no desk or request fields, so both stay empty.
  if (tag != kTagBeforeDesks) {
    a.DeskId = r.Bytes();
    a.RequestId = r.Bytes();
  }
  a.ReceiptFmin = r.Bytes();
  a.ReceiptNo = r.Int<int32_t>();
  a.UniqueSaleNo = r.Bytes();
  a.ReceiptDate = r.Bytes();
  const std::string reason = r.Bytes();
  a.Reason = reason.size() == 1 ? reason[0] : '\0';
  a.CreditNoteNo = r.Int<int64_t>();
  a.ArticlesTotalCents = r.Int<int64_t>();
  a.PaidBackCents = r.Int<int64_t>();
  a.Articles = r.Bytes();
  a.OpenAllReceipt = r.Int<int32_t>();
  a.OpenFiscReceipt = r.Int<int32_t>();
  a.CloseAllReceipt = r.Int<int32_t>();
  a.CloseFiscReceipt = r.Int<int32_t>();
  a.PaymentsSent = r.Int<int32_t>();
  a.PaymentsComplete = r.Flag();
  a.ClientBlock = r.Bytes();
  a.OsUser = r.Bytes();
  a.ProgramVersion = r.Bytes();
  a.Host = r.Bytes();
  a.IsRepeat = r.Flag();
  const auto state = StateFromName(r.Bytes());
  a.Note = r.Bytes();
  // Only A3 lines carry Payout and Part; older lines leave them as a default RefundAttempt has
  // them.
  if (tag == kTag) {
    a.Payout = r.Bytes();
    a.Part = r.Int<int32_t>();
  }
  // The state is checked only after every field is read. An unknown state name rejects the whole
  // line, unlike the SQLite reader, which reads it as in doubt.
  if (!state || !r.Complete()) return std::nullopt;
  a.State = *state;
  return a;
}

}  // namespace refreg
