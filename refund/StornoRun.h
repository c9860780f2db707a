#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "printer/PrinterRecords.h"
#include "refund/CreditNoteQuestion.h"
#include "refund/PrinterConnection.h"
#include "refund/ReceiptRefunds.h"
#include "refund/RefundItem.h"
#include "refund/RefundPlan.h"
#include "refund/RefundQuestion.h"
#include "register/RefundAttempt.h"

class TRefundAnswerer;
class TRefundLedger;
class TRefundPayer;
class EUserMsgError;
namespace printer {
class TRS32Device;
}
namespace refreg {
class RefundRegister;
}

// What a refund needs besides the receipt and the printer.
struct TRefundContext {
  // The refund register, opened on first use; throws EUserMsgError naming it when it cannot be.
  std::function<refreg::RefundRegister&()> Store;
  // A receipt refunded already: ask (default No), or without asking refund it again only when
  // AllowRepeat says so.
  bool AskRepeat = true;
  bool AllowRepeat = false;
  // The number the operator searched for (0: not known); the journal's data may name another.
  int32_t SearchedNo = 0;
  // The articles to refund; none: everything that is still refundable.
  std::vector<TRefundItem> Items;
  // This desk's identity, known once the register is open: the recovery resolves only the
  // desk's own unfinished attempts, and every attempt names it.
  std::function<std::string()> DeskId;
  // The service's request this refund answers ("" elsewhere), recorded with the attempt.
  std::string RequestId;
};

// What the operator reads about an interrupted refund of the receipt that the recovery could not
// decide: what to check on the paper roll and the commands that record it.
std::string UndecidedText(int32_t receiptNo);

// A fiscal memory number as the printers and journals of this system report it: eight digits.
bool IsFiscalMemoryNumber(const std::string& fmin);

// One refund of the held receipt on the printer, from the checks to the close and the drawer.
// The refund is planned from the receipt and the register's earlier refunds of it before the
// printer is touched (TRefundPlan), completed with the printer's answers before the refund
// receipt opens, and sent step by step from the plan. Failures raise EUserMsgError, a declined
// question EStornoStopped. The caller reports, drops the receipt after success and disconnects.
class TStornoRun {
 public:
  TStornoRun(TRefundAnswerer& answerer, printer::TRS32Device* printer, TReciept* reciept,
             TRefundContext context);
  ~TStornoRun();

  void Run();
  // The information box's text after success.
  std::string SuccessText() const;
  // The refund receipt was closed by the printer: from here on the receipt must not be offered
  // for a refund again, whatever else happens.
  bool Closed() const { return closed_; }
  // This receipt's refund that the printer closed, as the run knows it without asking the
  // register (which may be what failed after the close): the one it printed, or the interrupted
  // one the recovery closed. Nothing unless Closed().
  std::optional<refreg::RefundAttempt> ClosedAttempt() const;
  const TRefundPlan& Plan() const { return plan_; }

 private:
  void Steps();
  void CheckReciept();
  // A refund that cannot be printed as planned is refused, naming the line: what the receipt and
  // the register decide before the printer is touched, the rest before the refund receipt is
  // opened.
  void RefuseUnprintable() const;
  void CheckNumberAsked();
  // What the refund takes: the articles asked for (or all that is left) against what the
  // register's refunds of the receipt left of it; plans it. An unfinished refund of the receipt
  // counts as taken until it is resolved: when the request does not fit, the answer waits for
  // the recovery on the printer (unless `final`). Nothing left makes the receipt refunded
  // already.
  void ChooseArticles(bool final);
  void ChooseWithoutArticles();
  void AlreadyRefunded();
  [[noreturn]] void RefuseChoice(const TArticleChoice& choice) const;
  // The articles still refundable, for the operator.
  std::string RemainsText() const;
  // Resolves an interrupted refund on this printer first; true when that was this receipt's
  // refund of the same articles and it ended closed, so nothing more is printed.
  bool RecoverInterrupted();
  bool IsThisReceipt(const refreg::RefundAttempt& a) const;
  std::string DeskId() const;
  // The settled attempt `a` of this receipt is what this run was asked to refund.
  bool IsRequestOf(const refreg::RefundAttempt& a);
  // The interrupted refund completed was another request: the operator is told that this one
  // was not printed (the window asks whether to print it now, default No).
  void AskAfterOtherRequest(const refreg::RefundAttempt& a);
  // No refund quotes a receipt without both fiscal memory numbers: refused before the open.
  void CheckFiscalMemoryNumbers() const;
  void BeginAttempt();
  // With the attempt recorded (no other desk can start one of this receipt now), the register
  // must still hold the earlier refunds the plan was made from.
  void CheckRefundsUnchanged();
  // Records how a failed run ended and tells the operator what is at stake once the refund
  // receipt may have been opened.
  // Only once the attempt is recorded.
  EUserMsgError Failed(const EUserMsgError& error, bool registerFailed);
  // After the open: what is known of the refund on the printer and what the next attempt does.
  std::string OutcomeText() const;
  bool NoAnswer() const;
  void AskOperator();
  // Yes to a yes/no question of this kind about the receipt.
  bool Confirmed(TRefundQuestion question);
  void SetOperator();
  void OpenReceipt();
  void PrintSteps();
  void CloseReceipt();

  TRefundAnswerer& answerer_;
  printer::TRS32Device* printer_;
  TReciept* reciept_;
  TRefundContext context_;
  std::unique_ptr<TRefundLedger> ledger_;
  std::unique_ptr<TRefundPayer> payer_;  // from the first step printed
  TPrinterFacts printerFacts_;
  bool repeat_ = false;
  bool openSent_ = false;      // the open command has gone out: the printer may hold the refund
  bool openAnswered_ = false;  // the printer answered the open: it holds the refund receipt
  int32_t closeAll_ = 0;       // the printed refund receipt's number
  std::optional<refreg::RefundAttempt> recovered_;  // this receipt's refund, closed by recovery
  TReceiptRefunds refunds_;            // the register's refunds of the receipt the plan counts
  bool choiceWaits_ = false;           // the choice waits for the recovery of an unfinished refund
  bool recoveredThisReceipt_ = false;  // the recovery resolved an attempt of this receipt
  TRecieptHeader* header_ = nullptr;
  char reason_ = 0;
  std::string creditNoteText_;
  printer::TFiskParam params_;
  TRefundPlan plan_;
  TCreditNoteNumbers creditNote_;
  bool closed_ = false;
};
