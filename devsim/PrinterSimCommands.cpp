// The commands of the simulated printer, checked as strictly as a real fiscal printer would.
#include <charconv>
#include <cmath>

#include "devsim/PrinterSim.h"

namespace devsim {
namespace {

// Accepts only a text that is wholly a signed decimal integer within int64_t: "12a", "" and a
// value that overflows all give nullopt.
std::optional<int64_t> Int(const std::string& text) {
  int64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

// Formats hundredths as units with two decimals, e.g. 1234 -> "12.34", 5 -> "0.05", -7 -> "-0.07";
// the sign is taken off first so that the remainder and the quotient are both non-negative.
std::string Money(int64_t h) {
  std::string sign = h < 0 ? "-" : "";
  h = std::llabs(h);
  std::string cents = std::to_string(h % 100);
  return sign + std::to_string(h / 100) + "." + (cents.size() < 2 ? "0" : "") + cents;
}

// The printer's text entities and style marks, as the paper shows them.
std::string PaperText(const std::string& text) {
  // At each position the entities are tried in table order and the first match wins; the four
  // style marks map to nothing, so they leave no trace on the paper.
  static const std::pair<const char*, const char*> entities[] = {
      {"^xd;", "\r"}, {"^xa;", "\n"}, {"^x9;", "\t"}, {"^x2c;", ","}, {"^lt;", "<"}, {"^gt;", ">"},
      {"^amp;", "&"}, {"^#2;", ""},   {"^#3;", ""},   {"^#4;", ""},   {"^#5;", ""}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (auto [from, to] : entities) {
      // Near the end of the text compare sees fewer bytes than the entity has, so a cut-off entity
      // does not match and is copied byte by byte.
      if (text.compare(i, std::char_traits<char>::length(from), from) == 0) {
        out += to;
        i += std::char_traits<char>::length(from);
        replaced = true;
        break;
      }
    }
    // A caret that starts no known entity is printed as it stands.
    if (!replaced) out += text[i++];
  }
  return out;
}

}  // namespace

// Shared by the fiscal commands: without an open fiscal receipt it sets the not-allowed bit and
// the caller answers with an empty string.
bool PrinterSim::NeedFiscal() {
  if (receipt_ && receipt_->fiscal) return true;
  notAllowed_ = true;
  return false;
}

// Each line ends with a newline, then the closing line follows without one; the whole receipt
// becomes one entry of the roll and the open receipt is dropped.
void PrinterSim::Finish(const std::string& closingLine) {
  std::string text;
  for (const auto& l : receipt_->lines) text += l + "\n";
  roll_.push_back(text + closingLine);
  receipt_.reset();
}

std::string PrinterSim::ReadStatus(const std::string& data) {
  // Only "W" or "X" is accepted; the answer is empty either way.
  if (data != "W" && data != "X") syntaxError_ = true;
  return "";
}

std::string PrinterSim::OpenReceiptCmd(const std::string& data) {
  // A receipt cannot be opened while another one, fiscal or not, is still open.
  if (receipt_) {
    notAllowed_ = true;
    return "";
  }
  auto f = SplitFields(data, ',');
  PrinterReceipt r;
  r.sums = ReceiptArithmetic(rounding_);
  // The second field must be present and non-empty; it is printed after the receipt kind on the
  // first paper line.
  bool ok = f.size() >= 2 && !f[1].empty();
  if (ok && f.size() > 2 && f[2] == "S") {
    // A refund must name the sale it refunds: device, reason and receipt number.
    ok = f.size() >= 6 && f.size() <= 8 && f[3].size() == 8 && Int(f[3]) && f[4].size() == 1 &&
         std::string("ORT").find(f[4]) != std::string::npos && Int(f[5]).value_or(0) > 0;
    r.storno = true;
  } else if (ok && f.size() > 2) {
    // Any other third field must be exactly "I" with nothing after it; the invoice flag set on
    // failure is harmless because the receipt is discarded.
    ok = f.size() == 3 && f[2] == "I";
    r.invoice = true;
  }
  if (!ok) {
    syntaxError_ = true;
    return "";
  }
  r.lines.push_back(std::string(r.storno ? "STORNO " : "") + (r.invoice ? "INVOICE" : "RECEIPT") +
                    " " + f[1]);
  if (r.storno) r.lines.push_back("REASON " + f[4] + " FM " + f[3] + " No " + f[5]);
  receipt_ = r;
  // The numbers this receipt will carry once closed: both counters plus one, as they are not
  // raised until Close, which answers with the same pair.
  return std::to_string(allReceipts_ + 1) + "," + std::to_string(fiscalReceipts_ + 1);
}

namespace {

using Verdict = ReceiptArithmetic::Verdict;

}  // namespace

// Sets the error bits of a request the arithmetic did not take; true when it took it.
bool PrinterSim::Took(const ReceiptArithmetic::Outcome& outcome) {
  // kRefused sets neither bit; Pay answers it before calling Took.
  if (outcome.verdict == Verdict::kSyntaxError) syntaxError_ = true;
  if (outcome.verdict == Verdict::kNotAllowed) notAllowed_ = true;
  return outcome.verdict == Verdict::kDone;
}

std::string PrinterSim::Sell(const std::string& data) {
  if (!NeedFiscal()) return "";
  const auto sale = receipt_->sums.Sell(data);
  if (!Took(sale)) return "";
  // The text before the first TAB with its entities resolved, then quantity and price as sent, the
  // amount, and one byte per tax group counted up from 0xC0.
  receipt_->lines.push_back(PaperText(data.substr(0, data.find('\t'))) + "  " + sale.quantity +
                            " x " + sale.price + " = " + Money(sale.amount) + " " +
                            static_cast<char>(0xC0 + sale.group));
  return "";
}

std::string PrinterSim::Discount(const std::string& data) {
  if (!NeedFiscal()) return "";
  const auto discount = receipt_->sums.DiscountLast(data);
  if (!Took(discount)) return "";
  const bool percent = data[0] == 'P';
  // The data after the letter and its comma is printed as sent, with "%" for a percentage:
  // "P,10.00" gives "DISCOUNT 10.00% = " and the amount.
  receipt_->lines.push_back("DISCOUNT " + data.substr(2) + (percent ? "%" : "") + " = " +
                            Money(discount.amount));
  return "";
}

std::string PrinterSim::SubtotalCmd(const std::string& data) {
  if (!NeedFiscal()) return "";
  const auto adjustment = receipt_->sums.Subtotal(data);
  if (!Took(adjustment)) return "";
  // Data longer than the two flags carries an adjustment, so only then is a line printed; the
  // answer is the total in hundredths, then the eight group sums, e.g.
  // "1500,1000,500,0,0,0,0,0,0".
  if (data.size() > 2) receipt_->lines.push_back("SUBTOTAL ADJUSTMENT " + Money(adjustment.amount));
  std::string answer = std::to_string(receipt_->sums.Total());
  for (int64_t g : receipt_->sums.ByGroup()) answer += "," + std::to_string(g);
  return answer;
}

std::string PrinterSim::PrintLine(const std::string& data) {
  // Free text needs an open receipt of either kind, unlike the fiscal commands.
  if (!receipt_) {
    notAllowed_ = true;
    return "";
  }
  receipt_->lines.push_back(PaperText(data));
  return "";
}

std::string PrinterSim::Barcode(const std::string& data) {
  // A type digit 1 to 6 and a ',' or ';' are required; with no receipt open the request is still
  // accepted but nothing is printed.
  if (data.size() < 2 || data[0] < '1' || data[0] > '6' || (data[1] != ',' && data[1] != ';')) {
    syntaxError_ = true;
    return "";
  }
  if (receipt_) receipt_->lines.push_back("[CODE " + data.substr(0, 1) + "] " + data.substr(2));
  return "";
}

std::string PrinterSim::Pay(const std::string& data) {
  if (!NeedFiscal()) return "";
  ReceiptArithmetic& sums = receipt_->sums;
  const auto payment = sums.Pay(data);
  // A refused payment answers "E" and sets no error bit.
  if (payment.verdict == Verdict::kRefused) return "E";
  if (!Took(payment)) return "";
  // The payment letter is the byte right after the first TAB.
  const char letter = data[data.find('\t') + 1];
  receipt_->lines.push_back("PAID " + std::string(1, letter) + " " + Money(payment.amount));
  // As a printer answers a payment: the rest still due, or the change to give.
  if (sums.Due() > 0) return "D," + std::to_string(sums.Due());
  // A due of exactly zero also lands here and answers "R,0"; total 1000 with 1200 paid answers
  // "R,200".
  return "R," + std::to_string(-sums.Due());
}

std::string PrinterSim::ClientData(const std::string& data) {
  if (!NeedFiscal()) return "";
  auto f = SplitFields(data, '\t');
  // At least five TAB-separated fields, the first not blank; the first and fourth are printed.
  if (f.size() < 5 || f[0].find_first_not_of(' ') == std::string::npos) {
    syntaxError_ = true;
    return "";
  }
  // Only invoices and refunds take customer data; clientPrinted is what lets an invoice close.
  if (!receipt_->invoice && !receipt_->storno) {
    notAllowed_ = true;
    return "";
  }
  receipt_->clientPrinted = true;
  receipt_->lines.push_back("EIK " + f[0] + " " + PaperText(f[3]));
  return "";
}

std::string PrinterSim::Close(const std::string&) {
  if (!NeedFiscal()) return "";
  PrinterReceipt& r = *receipt_;
  if (r.sums.Due() > 0 || (r.invoice && !r.clientPrinted)) {
    // Not paid up (or an invoice without its customer): the receipt stays open.
    notAllowed_ = true;
    return "";
  }
  const int64_t total = r.sums.Total();
  // The cash sum grows by a sale's total and shrinks by a refund's.
  cash_[0] += r.storno ? -total : total;
  // Close raises both counters; Cancel and CloseNonFiscal raise only allReceipts_.
  ++allReceipts_;
  ++fiscalReceipts_;
  Finish("TOTAL " + Money(total) + "\nFISCAL RECEIPT " + std::to_string(fiscalReceipts_));
  return std::to_string(allReceipts_) + "," + std::to_string(fiscalReceipts_);
}

std::string PrinterSim::Cancel(const std::string&) {
  // Once a payment is in, the receipt can only be paid up and closed.
  if (!receipt_ || !receipt_->fiscal || !receipt_->cancellable || receipt_->sums.HasPayment()) {
    notAllowed_ = true;
    return "";
  }
  ++allReceipts_;
  Finish("CANCELLED");
  return "";
}

std::string PrinterSim::CloseNonFiscal(const std::string&) {
  // Only a non-fiscal receipt closes this way; the answer is its all-receipts number after the
  // increment.
  if (!receipt_ || receipt_->fiscal) {
    notAllowed_ = true;
    return "";
  }
  ++allReceipts_;
  Finish("END OF NON-FISCAL RECEIPT");
  return std::to_string(allReceipts_);
}

std::string PrinterSim::InvoiceRange(const std::string& data) {
  auto f = SplitFields(data, ',');
  // A leading "S" selects the credit-note range and is removed before the rest is read.
  bool credit = f[0] == "S";
  if (credit) f.erase(f.begin());
  // Empty data or a bare "S" reads the range as start, end, current.
  if (data.empty() || data == "S") {
    return credit ? std::to_string(creditStart_) + "," + std::to_string(creditEnd_) + "," +
                        std::to_string(creditCurrent_)
                  : std::to_string(invoiceStart_) + "," + std::to_string(invoiceEnd_) + "," +
                        std::to_string(invoiceCurrent_);
  }
  auto start = f.size() == 2 ? Int(f[0]) : std::nullopt;
  auto end = f.size() == 2 ? Int(f[1]) : std::nullopt;
  // Setting needs exactly two integers with start <= end <= 99999999999 and no open receipt; the
  // current number restarts at start, and the answer echoes both fields as sent.
  if (!start || !end || *start > *end || *end > 99999999999LL || receipt_) {
    syntaxError_ = true;
    return "";
  }
  (credit ? creditStart_ : invoiceStart_) = *start;
  (credit ? creditEnd_ : invoiceEnd_) = *end;
  (credit ? creditCurrent_ : invoiceCurrent_) = *start;
  return f[0] + "," + f[1];
}

std::string PrinterSim::OperatorName(const std::string& data) {
  auto f = SplitFields(data, ',');
  auto no = Int(f[0]);
  // Three fields with a numeric first and a non-empty third are needed; the second field is not
  // used.
  if (f.size() != 3 || !no || f[2].empty()) {
    syntaxError_ = true;
    return "";
  }
  operators_[static_cast<uint16_t>(*no)] = f[2];
  return "";
}

std::string PrinterSim::ReceiptState(const std::string&) {
  bool open = receipt_ && receipt_->fiscal;
  // With no fiscal receipt open every figure is zero; else the answer is open flag, items, total
  // and paid.
  if (!open) return "0,0,0,0";
  const ReceiptArithmetic& sums = receipt_->sums;
  return "1," + std::to_string(sums.Items()) + "," + std::to_string(sums.Total()) + "," +
         std::to_string(sums.Paid());
}

std::string PrinterSim::ReceiptInfo(const std::string&) {
  bool open = receipt_ && receipt_->fiscal;
  // True under the same conditions under which Cancel accepts.
  const bool canVoid = open && receipt_->cancellable && !receipt_->sums.HasPayment();
  std::string answer = canVoid ? "1" : "0";
  for (int g = 0; g < 8; ++g)
    answer += "," + std::to_string(open ? receipt_->sums.ByGroup()[static_cast<size_t>(g)] : 0);
  answer += std::string(",") + (open && receipt_->invoice ? "1" : "0");
  // Void flag, eight group sums, invoice flag, then the current invoice number, which is given
  // even with no receipt open.
  return answer + "," + std::to_string(invoiceCurrent_);
}

std::string PrinterSim::Amounts(const std::string& data) {
  // Only "11" is accepted; each cash sum is followed by a comma, then two zero fields end the
  // answer.
  if (data != "11") {
    syntaxError_ = true;
    return "";
  }
  std::string answer;
  for (int64_t c : cash_) answer += std::to_string(c) + ",";
  return answer + "0,0";
}

}  // namespace devsim
