/*
 * Checks how a refund interrupted by a failure is recovered. `DecideRecovery` takes the register's
 * record of the attempt (or none) and the printer's view of any open receipt, and returns exactly
 * one action. A table runs each combination through it. A second test checks that packing and
 * unpacking the client block round-trips.
 */
#include <gtest/gtest.h>

#include "refund/RefundRecovery.h"

namespace {

using refreg::AttemptState;
using refreg::RefundAttempt;

// Builds an attempt with Id 1, so each table row states only its state and whatever payment
// progress differs from the defaults (not complete, none sent).
RefundAttempt Attempt(AttemptState state, bool paymentsComplete = false, int paymentsSent = 0) {
  RefundAttempt a;
  a.Id = 1;
  a.State = state;
  a.PaymentsComplete = paymentsComplete;
  a.PaymentsSent = paymentsSent;
  return a;
}

// Every combination of what the register says and what the printer holds has one answer, and
// none of them prints a refund again while the printer may hold the first one.
TEST(RecoveryDecision, FollowsTheRegisterAndThePrintersOwnState) {
  // A default-constructed state is the printer holding nothing. Depending on the attempt, these
  // rows expect Nothing, a Record action or Undecided.
  const TPrinterReceiptState none;
  const TPrinterReceiptState unpaidVoidable{true, 12.30, 0, true, false};
  const TPrinterReceiptState unpaidStuck{true, 12.30, 0, false, false};
  const TPrinterReceiptState partlyPaidStuck{true, 12.30, 5.00, false, false};
  const TPrinterReceiptState partlyPaidVoidable{true, 12.30, 5.00, true, false};
  const TPrinterReceiptState fullyPaid{true, 12.30, 12.30, false, false};
  // 12.296 paid against 12.30 is 0.004 short, under half a cent, and the table expects this to
  // count as fully paid (CompleteAndClose).
  const TPrinterReceiptState paidWithinHalfCent{true, 12.30, 12.296, true, false};
  struct Case {
    const char* name;
    std::optional<RefundAttempt> attempt;
    TPrinterReceiptState printer;
    TRecoveryAction action;
  } cases[] = {
      {"nothing at all", std::nullopt, none, TRecoveryAction::Nothing},
      {"foreign open receipt", std::nullopt, unpaidVoidable, TRecoveryAction::ForeignOpenReceipt},
      {"foreign paid receipt", std::nullopt, fullyPaid, TRecoveryAction::ForeignOpenReceipt},
      {"open unpaid, voidable", Attempt(AttemptState::Opened), unpaidVoidable,
       TRecoveryAction::CancelAndGoOn},
      {"open lost before the register knew", Attempt(AttemptState::Started), unpaidVoidable,
       TRecoveryAction::CancelAndGoOn},
      {"open unpaid, stuck", Attempt(AttemptState::InDoubt), unpaidStuck,
       TRecoveryAction::StopNotCancellable},
      {"partly paid, stuck", Attempt(AttemptState::Opened), partlyPaidStuck,
       TRecoveryAction::CompleteAndClose},
      // Money may have been handed out: finished, never cancelled.
      {"partly paid, voidable", Attempt(AttemptState::Opened), partlyPaidVoidable,
       TRecoveryAction::CompleteAndClose},
      {"fully paid, close lost", Attempt(AttemptState::Paid, true), fullyPaid,
       TRecoveryAction::CompleteAndClose},
      {"paid to half a cent", Attempt(AttemptState::InDoubt), paidWithinHalfCent,
       TRecoveryAction::CompleteAndClose},
      {"gone after the close was sent", Attempt(AttemptState::InDoubt, true), none,
       TRecoveryAction::RecordClosed},
      {"gone after the payments", Attempt(AttemptState::Paid, true), none,
       TRecoveryAction::RecordClosed},
      {"gone before the payments", Attempt(AttemptState::Opened), none,
       TRecoveryAction::RecordCancelled},
      {"never opened", Attempt(AttemptState::Started), none, TRecoveryAction::RecordCancelled},
      // A payment went out and no close was committed: only the paper roll knows.
      {"gone after a payment was sent", Attempt(AttemptState::InDoubt, false, 1), none,
       TRecoveryAction::Undecided},
      {"gone after the recovery's close was committed", Attempt(AttemptState::Paid, true, 2), none,
       TRecoveryAction::RecordClosed},
  };
  for (const Case& c : cases) {
    // Tags any failing expectation with the row's name, since all rows share one EXPECT line.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecideRecovery(c.attempt, c.printer), c.action);
  }
}

TEST(RecoveryDecision, ClientBlockRoundTrips) {
  // Runs of empty fields, with non-empty fields at both ends, check that field positions and count
  // survive packing.
  const std::vector<std::string> fields = {"\xCF\xC5", "", "123456789", "", "",
                                           "",         "", "",          "", "x"};
  EXPECT_EQ(UnpackClientBlock(PackClientBlock(fields)), fields);
  // Empty input must give zero fields, not a single empty one.
  EXPECT_TRUE(UnpackClientBlock("").empty());
}

}  // namespace
