// The request sequences of CancelOpenReceipts for each state the printer may be left in.
#include <gtest/gtest.h>

#include "ScriptedDevice.h"

using namespace printer;
using printer_test::ScriptedDevice;
using printer_test::StatusWith;

namespace {

// These serve both as answer data for status reads, which prefer the data, and as the frame's
// status.
const std::string kFiscal = StatusWith({{2, 3}});
const std::string kClear = StatusWith({});

// Each request is rendered as two hex digits of its command, followed by ":" and the data when
// there is any, for example "4A:W".
std::vector<std::string> Sent(const ScriptedDevice& dev) {
  std::vector<std::string> out;
  for (const auto& r : dev.requests) {
    char cmd[8];
    std::snprintf(cmd, sizeof cmd, "%02X", r.cmd);
    out.push_back(cmd + (r.data.empty() ? "" : ":" + r.data));
  }
  return out;
}

using Seq = std::vector<std::string>;

}  // namespace

// A status read showing nothing open ends the call with no further requests.
TEST(CancelOpenReceipts, NothingOpenIsOneStatusRead) {
  ScriptedDevice dev;
  dev.Answer(kClear, kClear);
  EXPECT_TRUE(dev.CancelOpenReceipts());
  EXPECT_EQ(Sent(dev), Seq{"4A:W"});
}

// After a cancel (3C), the status is read again to confirm the receipt is gone.
TEST(CancelOpenReceipts, FiscalReceiptThatCancels) {
  ScriptedDevice dev;
  dev.Answer(kFiscal, kFiscal);
  dev.Answer("", kFiscal);
  dev.Answer(kClear, kClear);
  EXPECT_TRUE(dev.CancelOpenReceipts());
  EXPECT_EQ(Sent(dev), (Seq{"4A:W", "3C", "4A:W"}));
}

// When the cancel is refused and the receipt is still open, a close (38) follows. Its answer "5,3"
// is taken as success.
TEST(CancelOpenReceipts, FiscalReceiptClosedAfterFailedCancel) {
  ScriptedDevice dev;
  dev.Answer(kFiscal, kFiscal);
  dev.Answer("", StatusWith({{2, 3}, {1, 1}}));  // cancel refused
  dev.Answer(kFiscal, kFiscal);
  dev.Answer("5,3", kFiscal);
  EXPECT_TRUE(dev.CancelOpenReceipts());
  EXPECT_EQ(Sent(dev), (Seq{"4A:W", "3C", "4A:W", "38"}));
}

// The state read (4C T) shows an amount of 10.00 against a tender of 9.99. The info read (67)
// reports that the receipt cannot be voided and is an invoice. So the missing 0.01 is paid (35),
// 39 is sent, and the receipt is closed.
TEST(CancelOpenReceipts, UnpaidInvoiceIsPaidInCashAndClosed) {
  ScriptedDevice dev;
  dev.Answer(kFiscal, kFiscal);
  dev.Answer("", StatusWith({{1, 1}}));
  dev.Answer(kFiscal, kFiscal);
  dev.Answer("", StatusWith({{1, 1}}));  // close refused: not paid
  dev.Answer("1,2,1000,999", kFiscal);
  dev.Answer("0,1000,0,0,0,0,0,0,0,1,77", kFiscal);  // cannot be voided, an invoice
  dev.Answer("R,0", kFiscal);
  dev.Answer("", kFiscal);
  dev.Answer("6,4", kClear);
  EXPECT_TRUE(dev.CancelOpenReceipts());
  EXPECT_EQ(Sent(dev), (Seq{"4A:W", "3C", "4A:W", "38", "4C:T", "67", "35:\tP+0.01",
                            "39:111111110\t\t\t\t", "38"}));
}

// ForceCloseFiscalReceipt starts from the state read and picks one of three ends: close when
// amount equals tender, cancel when the info read allows voiding, or nothing more when the receipt
// is no longer open.
TEST(CancelOpenReceipts, ForceCloseBranches) {
  {  // amount equals tender: closed directly
    ScriptedDevice dev;
    dev.Answer("1,2,1000,1000", kFiscal);
    dev.Answer("6,4", kClear);
    EXPECT_TRUE(dev.ForceCloseFiscalReceipt());
    EXPECT_EQ(Sent(dev), (Seq{"4C:T", "38"}));
  }
  {  // voidable: cancelled
    ScriptedDevice dev;
    dev.Answer("1,2,1000,0", kFiscal);
    dev.Answer("1,1000,0,0,0,0,0,0,0,0,77", kFiscal);
    dev.Answer("", kClear);
    EXPECT_TRUE(dev.ForceCloseFiscalReceipt());
    EXPECT_EQ(Sent(dev), (Seq{"4C:T", "67", "3C"}));
  }
  {  // not open any more
    ScriptedDevice dev;
    dev.Answer("0,0,0,0", kClear);
    EXPECT_TRUE(dev.ForceCloseFiscalReceipt());
    EXPECT_EQ(Sent(dev), Seq{"4C:T"});
  }
}

TEST(CancelOpenReceipts, FailuresCarryTheirPrefix) {
  ScriptedDevice dev;
  // A failure inside the forced close keeps its own text but gains the "[FPR_CancelAllRecFailed]"
  // prefix.
  dev.Answer("x,2,1000,0", kFiscal);
  EXPECT_FALSE(dev.ForceCloseFiscalReceipt());
  EXPECT_EQ(dev.LastError, 201);
  EXPECT_EQ(dev.LastErrorText, "[FPR_CancelAllRecFailed]Invalid input data. [Open] ");

  // A device with no scripted answer fails the first exchange.
  ScriptedDevice silent;
  EXPECT_FALSE(silent.CancelOpenReceipts());
  EXPECT_EQ(silent.LastErrorText, "exchange failed");

  ScriptedDevice comment;
  // Only the [2/5] flag is set, so the call sends 27 after the status read and sends no fiscal
  // cancel.
  comment.Answer(StatusWith({{2, 5}}), StatusWith({{2, 5}}));
  comment.Answer("12", kClear);
  EXPECT_TRUE(comment.CancelOpenReceipts());
  EXPECT_EQ(Sent(comment), (Seq{"4A:W", "27"}));
}
