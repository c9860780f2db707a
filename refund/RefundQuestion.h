#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "refund/RefundPayout.h"
#include "register/RefundAttempt.h"

// The questions a refund asks before it prints, by kind. Each carries the figures it is about,
// so a front end without an operator answers it by its kind and figures alone; `Text` is what the
// window and the command line show (cp1251, lines separated by "\r"), never what decides.
enum class TQuestionKind {
  // Paid otherwise than in cash: the refund pays it back in cash. Yes goes on.
  CashOnly,
  // The refund's reason: Reason 'O' (operator error), 'R' (return), 'T' (change of the tax base,
  // invoices only); 0 declines.
  Reason,
  // The journal's data names another receipt number than the one searched for. Yes goes on.
  NumberMismatch,
  // The receipt was refunded already: refund all of it once more. Yes goes on; No is the default.
  RefundAgain,
  // An interrupted refund of the receipt was completed, but for another request: print this
  // one as well. Yes goes on; No is the default.
  OtherRequest,
  // The number of the credit note, typed: Text of the answer; declined without one.
  CreditNoteNo,
  // The printer keeps numbering its own credit notes and will print PrinterCreditNoteNo, not the
  // number typed. Yes goes on; No has the first focus.
  PrinterCreditNoteNo,
};

struct TRefundQuestion {
  TRefundQuestion(TQuestionKind kind, std::string text) : Kind(kind), Text(std::move(text)) {}

  TQuestionKind Kind;
  std::string Text;
  int32_t ReceiptNo = 0;  // the receipt refunded, as the journal's data names it
  // CashOnly: the payments that were not cash, and what the till pays out in their stead.
  std::vector<TPlanPayment> NonCash;
  std::vector<TPayout> Payout;
  // Reason: a change of the tax base is offered (the receipt is an invoice).
  bool TaxBaseOffered = false;
  // NumberMismatch: the number searched for.
  int32_t SearchedNo = 0;
  // RefundAgain: the receipt's closed refunds and what they paid back together (euro cents).
  std::vector<refreg::RefundAttempt> Earlier;
  int64_t EarlierTotalCents = 0;
  // OtherRequest: the refund the recovery completed.
  std::optional<refreg::RefundAttempt> Settled;
  // CreditNoteNo: the text the field starts with; Refused when it was typed before and is not a
  // credit-note number (the window says so before asking again).
  std::string Typed;
  bool Refused = false;
  // PrinterCreditNoteNo: the number the printer will print, and the one typed.
  int64_t PrinterCreditNoteNo = 0;
};

// A declined question: the refund ends quietly.
struct EStornoStopped {};

struct TRefundAnswer {
  bool Yes = false;
  char Reason = 0;
  std::string Text;
};

// What a refund needs of its front end: the answers to its questions, and a word to the operator
// where there is one. Called on the thread that runs the refund.
class TRefundAnswerer {
 public:
  virtual ~TRefundAnswerer() = default;
  virtual TRefundAnswer Ask(const TRefundQuestion& question) = 0;
  // Something the operator should know that asks nothing, such as an interrupted refund of
  // another receipt that was completed first (cp1251).
  virtual void Tell(const std::string& text) = 0;
  // The refund talks to the printer from here (true) or waits for the operator (false).
  virtual void Busy(bool busy) { (void)busy; }
};
