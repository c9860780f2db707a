// The driver against the simulated printer over a pseudo-terminal.
#include <gtest/gtest.h>

#include "PrinterSimFixture.h"
#include "devsim/PrinterFrames.h"
#include "platform/Cp1251.h"
#include "printer/FrameCodec.h"
#include "printer/StatusBits.h"

using namespace printer;
using devsim::PrinterFault;

namespace {

// Every test gets a fresh simulator and driver from the fixture. SetUp stops the test at once if
// the driver cannot connect, and shows its last error text.
struct PrinterSimTest : ::testing::Test, printer_test::PrinterSimFixture {
  void SetUp() override { ASSERT_TRUE(dev.Connect()) << dev.LastErrorText; }

  // Storno parameters for a refund of receipt 117 with reason 'R'. Strono_FMIN equals Device_FMIN,
  // so the refund is made on the same device that printed the original.
  TFiskParam Refund() {
    TFiskParam p;
    p.OperName = "1";
    p.UniqueSellNo = "SM000001-0001-0000117";
    p.IsStorno = true;
    p.Strono_FMIN = p.Device_FMIN = "50123456";
    p.Strono_RecieptNum = 117;
    p.Strono_Reason = 'R';
    return p;
  }
  // Opens that refund receipt and throws the counters away, so only whether the driver accepted
  // the command is left.
  bool Open() {
    int32_t all = 0, fisc = 0;
    return dev.OpenStornoReceipt(Refund(), all, fisc);
  }
};

}  // namespace

// One refund from the diagnostics to the cash drawer, checked against what the simulator printed
// on paper and booked.
TEST_F(PrinterSimTest, WholeRefund) {
  TDiagnosticInfo info;
  ASSERT_TRUE(dev.ReadDiagnosticInfo(false, info)) << dev.LastErrorText;
  EXPECT_EQ(info[0], "SIM-FP");
  EXPECT_EQ(info[6], "SM000001");
  int32_t mode = 0;
  ASSERT_TRUE(dev.ReadCurrencyMode(mode));
  EXPECT_EQ(mode, 3);
  TPaymentAmounts sums;
  ASSERT_TRUE(dev.ReadPaymentAmounts(sums));
  EXPECT_DOUBLE_EQ(sums.Amounts[0], 1000);
  ASSERT_TRUE(dev.CancelOpenReceipts());
  ASSERT_TRUE(dev.SetOperatorName(1, "", "Ivan"));
  int32_t all = 0, fisc = 0;
  ASSERT_TRUE(dev.OpenStornoReceipt(Refund(), all, fisc)) << dev.LastErrorText;
  ASSERT_TRUE(dev.SellItem(platform::Cp("Мляко, 1л"), "", '\xC0', 2.5, 2, 0)) << dev.LastErrorText;
  // The percent discount takes 10% off 2 x 2.50 = 5.00, which leaves the 4.5 subtotal checked
  // below.
  ASSERT_TRUE(dev.DiscountLastPlu(false, -10));
  ASSERT_TRUE(dev.PrintStyledText("BOLD <line>", 3));
  ASSERT_TRUE(dev.PrintBarcode(4, "12345678", true));
  double subtotal = 0;
  TVatSums vats{};
  ASSERT_TRUE(dev.Subtotal(true, false, false, subtotal, vats, 0));
  EXPECT_DOUBLE_EQ(subtotal, 4.5);
  char code = 0;
  double change = 0;
  // Paying exactly the subtotal leaves nothing due, so the answer is 'R' (change) and not 'D'
  // (rest due).
  ASSERT_TRUE(dev.Payment("", "", 'P', 4.5, code, change));
  EXPECT_EQ(code, 'R');
  ASSERT_TRUE(dev.CloseFiscalReceipt(all, fisc));
  EXPECT_EQ(all, 101);
  EXPECT_EQ(fisc, 51);
  ASSERT_TRUE(dev.OpenCashDrawer(15));
  auto roll = sim->PaperRoll();
  ASSERT_EQ(roll.size(), 1u);
  EXPECT_NE(roll[0].find(platform::Cp("Мляко, 1л  2.000 x 2.50 = 5.00")), std::string::npos)
      << roll[0];
  EXPECT_NE(roll[0].find("BOLD <line>"), std::string::npos);
  EXPECT_NE(roll[0].find("REASON R FM 50123456 No 117"), std::string::npos);
  // The simulator's cash is kept in hundredths: 1000.00 read above is 100000, and the 4.50 refund
  // takes 450 out of it.
  EXPECT_EQ(sim->Cash(0), 100000 - 450);
  EXPECT_EQ(sim->OperatorNames().at(1), "Ivan");
}

TEST_F(PrinterSimTest, CancelOpenReceiptsFromEachState) {
  // commands lists every command byte the fresh printer received, in order. Where the cancel
  // (0x3C) is refused, the list shows the driver paying the receipt up and closing it instead. For
  // an invoice, the client data (0x39) goes before the close.
  const struct {
    const char* name;
    std::function<void(devsim::PrinterSim&)> setUp;
    std::vector<uint8_t> commands;
    const char* printed;  // the end of what reached the paper, "" for nothing
  } cases[] = {
      {"nothing open", [](devsim::PrinterSim&) {}, {0x4A}, ""},
      {"fiscal receipt that cancels",
       [](devsim::PrinterSim& s) { s.OpenFiscalReceipt(1000, 0, true, false); },
       {0x4A, 0x3C, 0x4A},
       "CANCELLED"},
      {"fiscal receipt that will not cancel",
       [](devsim::PrinterSim& s) { s.OpenFiscalReceipt(1000, 1, false, false); },
       {0x4A, 0x3C, 0x4A, 0x38, 0x4C, 0x67, 0x35, 0x38},
       "PAID P 9.99\nTOTAL 10.00\nFISCAL RECEIPT 51"},
      {"invoice receipt",
       [](devsim::PrinterSim& s) { s.OpenFiscalReceipt(1000, 0, false, true); },
       {0x4A, 0x3C, 0x4A, 0x38, 0x4C, 0x67, 0x35, 0x39, 0x38},
       "PAID P 10.00\nEIK 111111110 \nTOTAL 10.00\nFISCAL RECEIPT 51"},
      {"non-fiscal receipt",
       [](devsim::PrinterSim& s) { s.OpenNonFiscalReceipt(); },
       {0x4A, 0x27},
       "END OF NON-FISCAL RECEIPT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own simulator side, so it starts in its own state. The side used before
    // it is silenced with -1 for good, so the driver's exchanges can only reach the new one.
    auto sim = std::make_shared<devsim::PrinterSim>();
    device.AddSide(sim);
    c.setUp(*sim);
    // Only the fresh printer answers: the one before it is told to stay silent.
    this->sim->InjectFault(PrinterFault::kSilence, -1);
    EXPECT_TRUE(dev.CancelOpenReceipts()) << dev.LastErrorText;
    EXPECT_EQ(sim->Commands(), c.commands);
    EXPECT_FALSE(sim->OpenReceipt());
    auto roll = sim->PaperRoll();
    // An empty printed string means the case must leave the paper roll untouched.
    if (*c.printed == 0) {
      EXPECT_TRUE(roll.empty());
    } else {
      ASSERT_EQ(roll.size(), 1u);
      std::string end = c.printed;
      ASSERT_GE(roll[0].size(), end.size());
      // Only the tail of the single printed receipt is compared, because what comes before it
      // depends on the case's set-up.
      EXPECT_EQ(roll[0].substr(roll[0].size() - end.size()), end);
    }
    // The fixture's pointer moves on, so the next case silences this side in its turn.
    this->sim = sim;
  }
}

// Each line fault is aimed at the next sale command (0x31). The driver must still succeed, and the
// item count must grow by exactly one per sale. That proves no repeat after a fault ran the sale
// twice.
TEST_F(PrinterSimTest, LineFaultsAreSurvivedWithoutRunningACommandTwice) {
  const struct {
    PrinterFault fault;
    int times;
  } cases[] = {
      {PrinterFault::kNak, 2},
      {PrinterFault::kBusy, 1},
      {PrinterFault::kStray, 1},
      {PrinterFault::kWrongSeq, 1},
      {PrinterFault::kWrongCmd, 1},
      {PrinterFault::kBadChecksum, 2},
      {PrinterFault::kFiveStatusBytes, 1},
      {PrinterFault::kTruncated, 1},
      {PrinterFault::kSilence, 1},
  };
  ASSERT_TRUE(Open());
  int sold = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    sim->InjectFault(c.fault, c.times, 0x31);
    ASSERT_TRUE(dev.SellItem("x", "", '\xC1', 1, 1, 0)) << dev.LastErrorText;
    ++sold;
    EXPECT_EQ(sim->OpenReceipt()->sums.Items(), sold);
  }
}

TEST_F(PrinterSimTest, PrinterRefusalsReachTheCaller) {
  // Byte 2, bit 0 forced on in the answer to the sale: the driver turns it into error 210 with the
  // text and the [byte/bit] pair.
  sim->ForceStatusBit(0x31, 2, 0);
  // The discount command (0x91) answers an error text. Below, it counts only once a status bit is
  // set, and then it is appended after '#'.
  sim->SetErrorAnswer(0x91, "E:1234");
  ASSERT_TRUE(Open());
  EXPECT_FALSE(dev.SellItem("x", "", '\xC0', 1, 1, 0));
  EXPECT_EQ(dev.LastError, 210);
  EXPECT_EQ(dev.LastErrorText, "No paper. [2/0] ");
  EXPECT_TRUE(dev.DiscountLastPlu(false, 5));  // the status is clean: the text does not matter
  sim->ForceStatusBit(0x91, 1, 1);
  EXPECT_FALSE(dev.DiscountLastPlu(false, 5));
  EXPECT_EQ(dev.LastErrorText,
            "The command is not allowed in the current fiscal regime. [1/1]#1234 ");

  // A strict printer: a receipt not paid up does not close; a second one does not open.
  EXPECT_FALSE(Open());
  // A receipt is still open from the first Open, so a second one is refused. The close below is
  // refused with the same code because the receipt is not paid.
  EXPECT_EQ(dev.LastError, 216);
  int32_t all = 0, fisc = 0;
  EXPECT_FALSE(dev.CloseFiscalReceipt(all, fisc));
  EXPECT_EQ(dev.LastError, 216);
}

// Requests the strict simulator must refuse, sent raw through SendCommand. The exchange itself
// succeeds, and the refusal shows as status byte 0, bit 0.
TEST_F(PrinterSimTest, StrictPrinterChecksTheDataItself) {
  const std::pair<uint8_t, const char*> refused[] = {
      {0x31, "x\tA1.00"},              // tax letter outside А..З
      {0x90, "1,U,S,50123456,R"},      // a refund without its receipt number
      {0x90, "1,U,S,,R,117"},          // nor its device
      {0x90, "1,U,S,50123456,X,117"},  // nor a valid reason
      {0x35, "\tS+1.00"},              // no such payment
  };
  ASSERT_TRUE(dev.SetOperatorName(1, "", "x"));
  for (auto [cmd, request] : refused) {
    SCOPED_TRACE(request);
    // Commands other than 0x90 need a receipt already open. The 0x90 requests are themselves the
    // opening, and each case ends by cancelling whatever was left open.
    if (cmd != 0x90) {
      ASSERT_TRUE(Open());
    }
    TDataBuffer data = request;
    TDataBuffer status;
    ASSERT_TRUE(dev.SendCommand(cmd, data, status, 4));
    EXPECT_TRUE(TestBit(status, 0, 0));
    ASSERT_TRUE(dev.CancelOpenReceipts());
  }
}

// As a printer answers payments: the rest still due ("D") or the change ("R"), each with its
// amount; and once a payment is in, the receipt can no longer be cancelled, only paid up.
TEST_F(PrinterSimTest, PaymentsAnswerTheRestOrTheChangeAndEndTheChanceToCancel) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(dev.SellItem("x", "", '\xC0', 4.54, 1, 0));
  bool canVoid = false, invoice = false;
  TVatSums taxes{};
  int64_t next = 0;
  ASSERT_TRUE(dev.ReadCurrentReceiptInfo(canVoid, taxes, invoice, next));
  EXPECT_TRUE(canVoid);
  char code = 0;
  double amount = 0;
  // 4.54 - 2.00 leaves 2.54 due, which comes back with code 'D'.
  ASSERT_TRUE(dev.Payment("", "", 'P', 2.00, code, amount));
  EXPECT_EQ(code, 'D');
  EXPECT_DOUBLE_EQ(amount, 2.54);
  ASSERT_TRUE(dev.ReadCurrentReceiptInfo(canVoid, taxes, invoice, next));
  EXPECT_FALSE(canVoid);
  EXPECT_FALSE(dev.CancelFiscalReceipt());
  int32_t all = 0, fisc = 0;
  EXPECT_FALSE(dev.CloseFiscalReceipt(all, fisc));  // 2.54 still due
  ASSERT_TRUE(dev.PaymentInCurrency("", "", 'P', 3.00, 0.92, "USD", code, amount));
  EXPECT_EQ(code, 'R');
  // 3.00 x 0.92 = 2.76 paid against 2.54 due gives 0.22 change, and the tender becomes 2.00 + 2.76
  // = 4.76.
  EXPECT_DOUBLE_EQ(amount, 0.22);  // 3.00 USD are 2.76
  bool open = false;
  int32_t items = 0;
  double total = 0, tender = 0;
  ASSERT_TRUE(dev.ReadReceiptState(true, open, items, total, tender));
  EXPECT_DOUBLE_EQ(total, 4.54);
  EXPECT_DOUBLE_EQ(tender, 4.76);
  ASSERT_TRUE(dev.CloseFiscalReceipt(all, fisc)) << dev.LastErrorText;
  const std::string roll = sim->PaperRoll().back();
  EXPECT_NE(roll.find("PAID P 2.00\nPAID P 2.76\nTOTAL 4.54"), std::string::npos) << roll;
}

// An answer lost on the line after the printer ran the command: the printer hears nothing more
// until the host closes the line and opens it again.
TEST_F(PrinterSimTest, AnAnswerLostLeavesTheLineDeadUntilTheHostReconnects) {
  // The printer runs the sale and then its answer is lost. The driver sees a failure, but the item
  // is booked once, and the line stays dead until a Disconnect and Connect.
  ASSERT_TRUE(Open());
  sim->InjectFault(PrinterFault::kAnswerLost, 1, 0x31);
  EXPECT_FALSE(dev.SellItem("x", "", '\xC0', 1, 1, 0));
  EXPECT_EQ(sim->OpenReceipt()->sums.Items(), 1);  // the sale went in once
  EXPECT_TRUE(sim->LineLost());
  TDataBuffer status;
  EXPECT_FALSE(dev.ReadStatus(false, status));  // nothing more, whatever is asked
  EXPECT_TRUE(sim->LineLost());
  dev.Disconnect();
  ASSERT_TRUE(dev.Connect());
  EXPECT_FALSE(sim->LineLost());
  bool open = false;
  int32_t items = 0;
  double total = 0, tender = 0;
  // After reconnecting, the receipt state shows the sale that went in while its answer was lost.
  ASSERT_TRUE(dev.ReadReceiptState(true, open, items, total, tender)) << dev.LastErrorText;
  EXPECT_TRUE(open);
  EXPECT_EQ(items, 1);
  EXPECT_DOUBLE_EQ(total, 1.00);
}

// The pseudo-terminal's far end goes away while the printer truncates every answer. Each call must
// fail with a nonzero error instead of crashing, and Disconnect must still leave the driver
// disconnected.
TEST_F(PrinterSimTest, FarEndDisappearingIsAFailureNotACrash) {
  ASSERT_TRUE(Open());
  sim->InjectFault(PrinterFault::kTruncated, -1);
  device.Vanish();
  EXPECT_FALSE(dev.SellItem("x", "", '\xC0', 1, 1, 0));
  EXPECT_NE(dev.LastError, 0);
  EXPECT_FALSE(dev.CancelOpenReceipts());
  dev.Disconnect();
  EXPECT_FALSE(dev.IsConnected());
}

TEST(PrinterSimFrames, NoiseFullOfPreamblesDoesNotPileUp) {
  std::string pending;
  // 200 chunks of 69 bytes is 13800 bytes of noise. None of it may yield a request, and the buffer
  // must stay under 1100 bytes, so the parser has to drop noise it cannot use.
  for (int chunk = 0; chunk < 200; ++chunk) {
    pending += std::string(64, '\x01') + "noise";
    EXPECT_FALSE(devsim::TakePrinterRequest(pending));
  }
  EXPECT_LE(pending.size(), 1100u);
  // The noise left over spoils the next frame (the printer answers NAK); the host's repeat of it
  // comes through.
  const std::string frame = BuildRequestFrame(0x24, 0x4A, "W");
  pending += frame;
  // A request flagged broken is still returned, so the printer can answer NAK. The same frame sent
  // again is then parsed intact.
  auto spoiled = devsim::TakePrinterRequest(pending);
  ASSERT_TRUE(spoiled);
  EXPECT_TRUE(spoiled->broken);
  pending += frame;
  auto request = devsim::TakePrinterRequest(pending);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->cmd, 0x4A);
  EXPECT_EQ(request->data, "W");
  EXPECT_FALSE(request->broken);
}
