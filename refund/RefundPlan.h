#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "receipt/RecieptUnit.h"
#include "refund/RefundArticles.h"

// The refund of one receipt, worked out before the printer is touched: every request the refund
// will send, in order, and the sums the printer will compute from them. Money is in whole euro
// cents, rounded as the printer rounds: an article's price times its quantity to the cent, half
// away from zero, and a percentage of the last article or of the subtotal likewise.
//
// A refund may take part of the receipt: some articles, or part of a quantity. It sends every
// discount as an amount in cents, never a percentage: printers round half a cent differently (half
// away from zero, half to even), and parts each rounded on their own would add up to more than the
// whole. Each discount of the refund of all of the receipt is shared over the parts in proportion
// to the value under it (an article's own discount by the article's value, a subtotal discount
// by the articles before it after their own discounts), counted over the parts so far so that
// the shares never add up to more than the discount; the refund that takes the last of an
// article or of the receipt sends what is left of it. So the refunds of a receipt add up to
// exactly what the refund of all of it would have been, and a part never pays back more than is
// left of it (see PlanRefund).

enum class TPlanStepKind {
  Sale,             // SellItem
  Text,             // PrintText
  StyledText,       // PrintStyledText
  Barcode,          // PrintBarcode (a barcode or QR code; a failure only goes to the log)
  DiscountLastPlu,  // DiscountLastPlu: a percentage of the last article, or an amount
  SubtotalPercent,  // Subtotal with a percentage
  SubtotalAmount,   // Subtotal with an amount
  Payment,          // Payment, or PaymentInCurrency
  ClientData,       // PrintClientData: the customer block of a credit note
};

struct TPlanSale {
  std::string Numb;
  std::string Name;
  int32_t TaxGrp = 0;
  char TaxLetter = 0;
  double Price = 0;  // euro
  double Quantity = 0;
  double JournalPrice = 0;  // as the journal wrote it (leva on a receipt in leva)
};

struct TPlanLine {
  std::string Text;     // the text, or the code's data
  std::string Command;  // as the receipt gives it: "", "DBWIDTH", "DBSTRIKE", "BOLD", ...
  uint8_t Style = 0;    // of a styled text: 1 struck through, 2 double width, 3 bold
  int BarcodeType = 0;  // 4 barcode, 6 QR code
};

struct TPlanDiscount {
  int32_t DiscType = 0;  // 1 last article %, 2 subtotal %, 3 subtotal amount
  double Value = 0;      // percentage, or amount in euro
  double JournalValue = 0;
  // Sent as an amount in euro: what is left of the receipt's discount (or of an article's value)
  // for the refund that takes the last of an article or of the receipt, or an amount's share.
  bool Absolute = false;
};

struct TPlanPayment {
  int32_t PayType = 1;  // the receipt's own type; the refund pays everything back in cash
  char Letter = 'P';
  double PaySum = 0;  // the receipt's figure: euro, or units of its foreign currency
  double PayCourse = 0;
  std::string CurrAbr;
  double JournalSum = 0;
  double JournalChange = 0;
  double JournalCourse = 0;
  bool InCurrency = false;  // sent with its currency and course (PaymentInCurrency)
  // The last payment in the printer's own currency: it pays exactly what the printer still has
  // due, read just before it, and is left out when nothing is due.
  bool FinalCash = false;
  bool Added = false;  // not in the receipt: the refund adds it to pay the rest in cash
  // What the request carries, in hundredths of the payment's currency: the receipt's figure, or
  // less where that would pay more than is still due (0: the payment is left out). The final
  // cash payment pays what the printer reports as due instead.
  int64_t SentCents = 0;
  int64_t PaidCents = 0;  // what it pays of the total, in euro cents, as planned
};

struct TPlanStep {
  TPlanStepKind Kind = TPlanStepKind::Text;
  int32_t ItemIndex = -1;  // the journal line of the receipt's item; -1 for a step added
  int32_t Article = 0;     // a sale's article number (1, 2, ... on the receipt)
  TPlanSale Sale;
  TPlanLine Line;
  TPlanDiscount Discount;
  TPlanPayment Payment;
  TClientData Client;
  int64_t AmountCents = 0;      // what a sale or discount adds to the printer's total
  int64_t TotalCents = 0;       // the printer's total after this step
  int64_t LevaAmountCents = 0;  // the same two in leva, on a receipt in leva
  int64_t LevaTotalCents = 0;
  std::string Request;  // the request data as the driver builds it
};

// Something that keeps the receipt from being printed whole, in English, naming the item.
struct TPlanProblem {
  int32_t ItemIndex = -1;
  std::string Text;
};

// An article of the receipt, for choosing what to refund: what was sold, what is still
// refundable after the earlier refunds, and what this plan refunds (all in thousandths).
struct TPlanArticle {
  int32_t Number = 0;
  int32_t ItemIndex = -1;
  std::string Numb, Name;
  int64_t SoldMilli = 0;
  int64_t RefundableMilli = 0;
  int64_t RefundMilli = 0;
};

struct TRefundPlan {
  std::vector<TPlanArticle> Articles;
  // The earlier refunds the plan counts against the receipt (to plan another choice of articles).
  TEarlierRefunds Earlier;
  // Not the refund of all of the receipt: text lines and codes are left out.
  bool Partial = false;
  std::vector<TPlanStep> Steps;
  std::vector<TPlanProblem> Problems;
  int64_t TotalCents = 0;     // the printer's total of the refund receipt
  int64_t PaidBackCents = 0;  // what the refund pays back in cash: the total
  // How far the printer's total may lie from the plan's without anyone having to explain it:
  // one cent for every amount converted from leva and every percentage.
  int64_t ToleranceCents = 0;
  bool InLeva = false;     // the receipt is in leva and was converted to euro
  double LevaPerEuro = 0;  // 1.95583 for a receipt in leva
  int64_t LevaTotalCents = 0;
  std::size_t OpenRequestBytes = 0;  // the opening request with the references
  // Set by CompletePlan from the printer's answers.
  bool Completed = false;
  int32_t CurrencyMode = 0;
  int64_t CreditNoteNo = 0;
};

// The plan of all of the receipt, from the receipt alone. Payments are arranged as for a printer
// that takes foreign currencies, until CompletePlan says what the connected one does.
TRefundPlan PlanRefund(const TReciept& reciept);

// The refund of `quantities` (each at most what is left of its article) after the earlier
// refunds; no quantity at all gives a plan without steps. A part pays back at most the total of
// the refund of all of the receipt less what the earlier ones paid back (the register's figures
// of closed refunds, else their plans'); beyond it, an amount off its subtotal takes the rest.
TRefundPlan PlanRefund(const TReciept& reciept, const TEarlierRefunds& earlier,
                       const TArticleQuantities& quantities);
// The refund of everything still refundable after the earlier refunds.
TRefundPlan PlanRefund(const TReciept& reciept, const TEarlierRefunds& earlier);

// The quantities the plan refunds, per article.
TArticleQuantities PlannedQuantities(const TRefundPlan& plan);

// Adds what the printer said before the refund receipt is opened: its currency mode (whether
// payments in another currency go with their currency and course) and the credit note's number.
void CompletePlan(TRefundPlan& plan, int32_t currencyMode, int64_t creditNoteNo);
