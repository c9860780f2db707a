#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/service/ErrorCatalogue.h"
#include "app/service/RequestCodec.h"
#include "refund/ReceiptSearch.h"
#include "refund/RefundPayout.h"
#include "refund/RefundPreview.h"
#include "register/RefundAttempt.h"

class TReciept;
namespace printer {
class TRS32Device;
}
namespace refreg {
class RefundRegister;
}

// A receipt read from the journal with its refund plan and what the register knows of it.
struct TReceiptLookup {
  std::string DisplayText;  // the receipt as the journal shows it (cp1251)
  std::shared_ptr<TReciept> Reciept;
  TSearchedRefunds Refunds;
  TRefundPreview Preview;
};

// How a refund request ended: the closed refund, or the error to answer; with the attempt it
// led to (0: none was recorded).
struct TRefundOutcome {
  std::optional<refreg::RefundAttempt> Refund;
  // What the run told the operator besides (cp1251): an interrupted refund of another receipt
  // that it completed or cancelled first.
  std::vector<std::string> Notices;
  std::optional<TServiceError> Error;
  // What the refund paid out, per currency, as the run planned it (empty: not known here).
  std::vector<TPayout> Payout;
  int64_t AttemptId = 0;
  // The refund is an earlier attempt that this run found closed on the printer and recorded so,
  // not one it started.
  bool Recovered = false;
};

// The printer as it identifies itself.
struct TPrinterIdentity {
  std::string Name, SerialNo, Fmin;  // cp1251
};

// The device's side of the service: the journal search, the refund (TStornoRun, with the
// questions answered from the request) and the printer's identity, on the port of this run
// (ComPortName). One call at a time: the device queue serves them one after another. The
// register is shared with the service's readers.
class TServiceDesk {
 public:
  TServiceDesk(refreg::RefundRegister& store, std::string deskId);
  ~TServiceDesk();
  TServiceDesk(const TServiceDesk&) = delete;
  TServiceDesk& operator=(const TServiceDesk&) = delete;

  // The receipt, its plan and its refunds; the error to answer when it cannot be read.
  std::variant<TReceiptLookup, TServiceError> Lookup(int32_t recieptNo);
  TRefundOutcome Refund(const TRefundRequestBody& request);
  // Nothing when the printer does not answer.
  std::optional<TPrinterIdentity> Identify();

 private:
  // Reads the receipt from the journal; throws EUserMsgError as the window's search reports.
  TReceiptLookup Search(int32_t recieptNo);
  void AddPlan(TReceiptLookup& found);
  int64_t NewestAttemptOf(int32_t recieptNo);
  // A repeat asked for after `seen`, the newest refund receipt of the receipt the caller knew:
  // refused when another refund (or none) is the newest now.
  std::optional<TServiceError> StaleRepeat(const TReciept& reciept, int32_t seen);

  refreg::RefundRegister& store_;
  std::string deskId_;
  std::unique_ptr<printer::TRS32Device> printer_;
};
