/*
 * Decides how an interrupted refund is settled from the register's last unfinished attempt and the
 * printer's open receipt. Money is compared within half a cent: Amount 10.00 and Tender 9.996
 * count as fully paid.
 */
#include "app/RefundRecovery.h"

namespace {

constexpr double kHalfCent = 0.005;

bool PaymentsWereComplete(const refreg::RefundAttempt& attempt) {
  return attempt.PaymentsComplete || attempt.State == refreg::AttemptState::Paid;
}

}  // namespace

bool IsFullyPaid(const TPrinterReceiptState& printer) {
  return printer.Tender > kHalfCent && printer.Amount - printer.Tender <= kHalfCent;
}

TRecoveryAction DecideRecovery(const std::optional<refreg::RefundAttempt>& attempt,
                               const TPrinterReceiptState& printer) {
  if (!printer.Open) {
    if (!attempt) return TRecoveryAction::Nothing;
    return PaymentsWereComplete(*attempt) ? TRecoveryAction::RecordClosed
                                          : TRecoveryAction::RecordCancelled;
  }
  if (!attempt) return TRecoveryAction::ForeignOpenReceipt;
  const bool paidSome = printer.Tender > kHalfCent;
  // A partly paid receipt the printer will not cancel is finished too.
  if (IsFullyPaid(printer) || (paidSome && !printer.CanVoid))
    return TRecoveryAction::CompleteAndClose;
  if (printer.CanVoid) return TRecoveryAction::CancelAndGoOn;
  return TRecoveryAction::StopNotCancellable;
}
