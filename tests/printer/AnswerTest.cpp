// Answer and status -> result, outputs, LastError and the exact LastErrorText.
#include <gtest/gtest.h>

#include "ScriptedDevice.h"

using namespace printer;
using printer_test::ScriptedDevice;
using printer_test::StatusWith;

namespace {

// Receipt commands expect this flag, which the error texts show as [2/3].
const std::string kOpen = StatusWith({{2, 3}});  // a fiscal receipt is open
// Error 200's text. Most failures append either a space and the status description, or " # " and
// the answer data.
const std::string k200 = "Invalid data from the printer. Varying length of the declared. ";

}  // namespace

// The second comma field is split at its spaces into positions 1–3, and position 8 gets the whole
// answer. Position 9 is not written, so "kept" survives.
TEST(Answers, DiagnosticInfoFields) {
  ScriptedDevice dev;
  dev.Answer("DEV1,1.00 01JAN20 1200,ABCD,00000000,AB123456,12345678");
  TDiagnosticInfo info;
  info[9] = "kept";
  ASSERT_TRUE(dev.ReadDiagnosticInfo(true, info));
  TDiagnosticInfo expected = {
      "DEV1",     "1.00",     "01JAN20",
      "1200",     "ABCD",     "00000000",
      "AB123456", "12345678", "DEV1,1.00 01JAN20 1200,ABCD,00000000,AB123456,12345678",
      "kept"};
  EXPECT_EQ(info, expected);

  // With only five fields, everything after the first lands whole in position 1. Positions 2–7 are
  // cleared rather than left from the previous read.
  dev.Answer("DEV1,A,B,C,D");
  ASSERT_TRUE(dev.ReadDiagnosticInfo(false, info));
  EXPECT_EQ(info[1], "A,B,C,D");
  for (int i = 2; i <= 7; ++i) EXPECT_EQ(info[i], "") << i;

  // A 300-character first field is cut to 255 characters, both in its own position and in the
  // whole-answer copy.
  dev.Answer(std::string(300, 'x') + ",b,c,d,e");
  ASSERT_TRUE(dev.ReadDiagnosticInfo(false, info));
  EXPECT_EQ(info[0].size(), 255u);
  EXPECT_EQ(info[8].size(), 255u);
}

// Four comma fields are too few and give 200. Position 8 is not filled.
TEST(Answers, DiagnosticInfoWithFourFieldsFails) {
  ScriptedDevice dev;
  dev.Answer("a,b,c,d");
  TDiagnosticInfo info;
  EXPECT_FALSE(dev.ReadDiagnosticInfo(true, info));
  EXPECT_EQ(dev.LastError, 200);
  EXPECT_EQ(dev.LastErrorText, k200 + " ");  // the status description is empty
  EXPECT_EQ(info[8], "");

  // Five fields pass the count, but the [0/1] flag fails the call. Its text is followed by the
  // description of the [1/1] flag, which is also set.
  dev.Answer("a,b,c,d,e", StatusWith({{0, 1}, {1, 1}}));
  EXPECT_FALSE(dev.ReadDiagnosticInfo(true, info));
  EXPECT_EQ(dev.LastErrorText,
            "Invalid command. [0/1]  The command is not allowed in the current fiscal regime. ");
}

// A numeric position 9 is stored two lower when it is above zero ("34" to "32", "1" to "-1").
// Zero, negative numbers and non-numbers are stored unchanged.
TEST(Answers, PrinterConstantsAdjustPositionNine) {
  const std::pair<const char*, const char*> cases[] = {{"34", "32"}, {"1", "-1"}, {"0", "0"},
                                                       {"x", "x"},   {"", ""},    {"-3", "-3"}};
  for (auto [sent, stored] : cases) {
    ScriptedDevice dev;
    dev.Answer(std::string("1,2,3,4,5,6,7,8,") + sent + ",10,11,12,13,14,15,16,17,18,19,20,21");
    TPrnConst consts;
    ASSERT_TRUE(dev.ReadPrinterConstants(consts));
    EXPECT_EQ(consts.Position(9), stored);
    EXPECT_EQ(consts.Position(1), "1");
    EXPECT_EQ(consts.Position(20), "20");
  }
  // A short answer still succeeds, and positions it does not reach read as empty.
  ScriptedDevice dev;
  dev.Answer("1,2");
  TPrnConst consts;
  ASSERT_TRUE(dev.ReadPrinterConstants(consts));
  EXPECT_EQ(consts.Position(3), "");
}

TEST(Answers, CurrencyModeAndAmounts) {
  ScriptedDevice dev;
  int32_t mode = 0;
  // The mode is the answer as an integer; an empty answer gives -1.
  dev.Answer("3");
  ASSERT_TRUE(dev.ReadCurrencyMode(mode));
  EXPECT_EQ(mode, 3);
  dev.Answer("");
  ASSERT_TRUE(dev.ReadCurrencyMode(mode));
  EXPECT_EQ(mode, -1);

  // Amounts arrive in hundredths ("12345" becomes 123.45). Amounts the answer does not reach are
  // reset to 0, overwriting the 7s.
  TPaymentAmounts sums;
  sums.Amounts.fill(7);
  dev.Answer("12345");
  ASSERT_TRUE(dev.ReadPaymentAmounts(sums));
  EXPECT_DOUBLE_EQ(sums.Amounts[0], 123.45);
  for (int i = 1; i < 11; ++i) EXPECT_EQ(sums.Amounts[i], 0) << i;
  // A non-number amount becomes 0. The ninth and tenth fields go to Value9 and Value10 as whole
  // numbers, not divided by 100, and a non-number there also becomes 0.
  dev.Answer("100,x,300,0,0,0,0,800,9,y");
  ASSERT_TRUE(dev.ReadPaymentAmounts(sums));
  EXPECT_DOUBLE_EQ(sums.Amounts[7], 8);
  EXPECT_EQ(sums.Amounts[1], 0);
  EXPECT_EQ(sums.Value9, 9);
  EXPECT_EQ(sums.Value10, 0);
  // The amounts report no status bytes with a failure.
  dev.Answer("1", StatusWith({{0, 0}, {2, 0}}));
  EXPECT_FALSE(dev.ReadPaymentAmounts(sums));
  EXPECT_EQ(dev.LastErrorText, "Syntax error in command. [0/0]");
}

namespace {

// Refund parameters for a storno receipt, so OpenStornoReceipt has its reason, receipt number and
// fiscal-memory numbers.
TFiskParam RefundParams() {
  TFiskParam p;
  p.OperName = "1";
  p.UniqueSellNo = "U1";
  p.IsStorno = true;
  p.Strono_FMIN = p.Device_FMIN = "50123456";
  p.Strono_RecieptNum = 117;
  p.Strono_Reason = 'R';
  return p;
}

}  // namespace

TEST(Answers, OpenStornoReceipt) {
  const struct {
    const char* answer;
    std::string status;
    bool ok;
    int error;
    std::string text;
  } cases[] = {
      {"12,34", kOpen, true, 0, ""},
      {"", kOpen, false, 217, "There is oppened fisc.reciept. [2/3] "},
      {"12,34", StatusWith({}), false, 208, "Not opened fisc. receipt. [2/3] # 12,34"},
      {"E:x,1", kOpen, false, 201, "Invalid input data. [AllReceipt] # x,1"},
      {"1,y", kOpen, false, 201, "Invalid input data. [FiscReceipt] # 1,y"},
      {"12", kOpen, false, 200, k200 + " # 12"},
      {"1,2", StatusWith({{2, 3}, {2, 0}, {0, 4}}), false, 210, "No paper. [2/0] # 1,2"},
      {"1,2", StatusWith({{2, 3}, {2, 2}, {0, 2}}), false, 218,
       "The clock is not set. [0/2]  End of el.journal. # 1,2"},
      {"1,2", StatusWith({{2, 3}, {1, 1}}), false, 216,
       "The command is not allowed in the current fiscal regime. [1/1] # 1,2"},
  };
  // On success, "12,34" yields all = 12 and fisc = 34. An "E:" prefix is stripped before the data
  // is echoed after "#". A non-number names the field it belongs to, AllReceipt or FiscReceipt. A
  // single field gives 200. Among the status flags, [2/0] and [0/2] win over the ones also set.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    ScriptedDevice dev;
    dev.Answer(c.answer, c.status);
    int32_t all = -1;
    int32_t fisc = -1;
    EXPECT_EQ(dev.OpenStornoReceipt(RefundParams(), all, fisc), c.ok);
    EXPECT_EQ(dev.LastError, c.error);
    EXPECT_EQ(dev.LastErrorText, c.text);
    if (c.ok) {
      EXPECT_EQ(all, 12);
      EXPECT_EQ(fisc, 34);
    }
  }
}

TEST(Answers, StatusTestsOfTheReceiptCommandsInTheirOrder) {
  // Each lambda runs one receipt command, so the table can compare how each command checks the
  // same status flags.
  auto sell = [](TBaseDevice& d) { return d.SellItem("x", "", '\xC0', 1, 1, 0); };
  auto styled = [](TBaseDevice& d) { return d.PrintStyledText("x", 1); };
  auto text = [](TBaseDevice& d) { return d.PrintText("x"); };
  auto barcode = [](TBaseDevice& d) { return d.PrintBarcode(4, "1", true); };
  auto drawer = [](TBaseDevice& d) { return d.OpenCashDrawer(15); };
  auto client = [](TBaseDevice& d) {
    TClientInfo c;
    c.Bulstat = "1";
    return d.PrintClientData(c);
  };
  const struct {
    const char* name;
    std::function<bool(TBaseDevice&)> run;
    std::string status;
    int error;
    std::string text;
  } cases[] = {
      {"sell ok", sell, kOpen, 0, ""},
      {"sell paper and memory", sell, StatusWith({{2, 3}, {2, 0}, {4, 4}}), 210,
       "No paper. [2/0]  Fiscal memory is full. "},
      {"sell not open", sell, StatusWith({}), 208, "Not opened fisc. receipt. [2/3] "},
      {"sell journal end", sell, StatusWith({{2, 3}, {2, 2}}), 224, "End of el.journal. [2/2] "},
      {"styled comment before cover", styled, StatusWith({{2, 3}, {2, 5}, {0, 4}}), 215,
       "There is opened comment reciept. [2/5] "},
      {"text cover before comment", text, StatusWith({{2, 3}, {2, 5}, {0, 4}}), 219,
       "The printer is malfunctioning or oppened. [0/4] "},
      {"barcode needs no open receipt", barcode, StatusWith({}), 0, ""},
      {"barcode overflow", barcode, StatusWith({{1, 0}}), 223,
       "Overflow of some fields in amounts. [1/0] "},
      {"drawer ignores paper", drawer, StatusWith({{2, 0}}), 0, ""},
      {"client not open before comment", client, StatusWith({{2, 5}}), 208,
       "Not opened fisc. receipt. [2/3] "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDevice dev;
    dev.Answer("", c.status);
    // The command succeeds exactly when no error is expected. With [2/5] and [0/4] both set,
    // styled text reports [2/5] first while plain text reports [0/4] first. The barcode needs no
    // [2/3], and the drawer ignores [2/0].
    EXPECT_EQ(c.run(dev), c.error == 0);
    EXPECT_EQ(dev.LastError, c.error);
    EXPECT_EQ(dev.LastErrorText, c.text);
  }
}

TEST(Answers, DiscountCarriesThePrinterText) {
  ScriptedDevice dev;
  // The answer starts with "E:". The printer's text after it is appended to the flag description
  // as "#1234", with no space before it.
  dev.Answer("E:1234", StatusWith({{2, 3}, {1, 1}}));
  EXPECT_FALSE(dev.DiscountLastPlu(false, 10));
  EXPECT_EQ(dev.LastError, 216);
  EXPECT_EQ(dev.LastErrorText,
            "The command is not allowed in the current fiscal regime. [1/1]#1234 ");
}

TEST(Answers, Payment) {
  const struct {
    const char* answer;
    bool ok;
    char code;
    double amount2;
    int error;
    std::string text;
  } cases[] = {
      {"D,1234", true, 'D', 12.34, 0, ""},
      {"R", true, 'R', 0, 0, ""},
      {"R,0", true, 'R', 0, 0, ""},
      {"E", false, 'E', 0, 250,
       "Error in payment. The accumulated amount is negative or payment type has limited "
       "functionality. [E] "},
      {"I,5", false, 'I', 0, 250,
       "Error in payment. The accumulated amount is negative or payment type has limited "
       "functionality. [I] "},
      {"", false, 0, 0, 200, k200 + " "},
      {"D,x", false, 'D', 0, 201, "Invalid input data. [Amount2] "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    ScriptedDevice dev;
    dev.Answer(c.answer);
    char code = 0;
    double amount2 = -1;
    EXPECT_EQ(dev.Payment("", "", 'P', 10, code, amount2), c.ok);
    EXPECT_EQ(code, c.code);
    EXPECT_DOUBLE_EQ(amount2, c.amount2);
    EXPECT_EQ(dev.LastError, c.error);
    EXPECT_EQ(dev.LastErrorText, c.text);
  }
}

TEST(Answers, Subtotal) {
  ScriptedDevice dev;
  double subtotal = -1;
  TVatSums vats;
  vats.fill(-1);
  // The first field is the subtotal and the next seven are VAT groups, all in hundredths. The
  // answer has no eighth group, so vats[7] keeps its -1.
  dev.Answer("12345,100,200,0,0,0,0,0", kOpen);
  ASSERT_TRUE(dev.Subtotal(true, false, false, subtotal, vats, 0));
  EXPECT_DOUBLE_EQ(subtotal, 123.45);
  EXPECT_DOUBLE_EQ(vats[0], 1);
  EXPECT_DOUBLE_EQ(vats[1], 2);
  EXPECT_DOUBLE_EQ(vats[6], 0);
  EXPECT_DOUBLE_EQ(vats[7], -1);  // no text left for the eighth

  const std::pair<const char*, const char*> failures[] = {
      {"1,2,3,4,5,6,7", "Invalid data from the printer. Varying length of the declared.  "},
      {"x,2,3,4,5,6,7,8", "Invalid input data. [SubTotal] "},
      {"1,2,y,4,5,6,7,8", "Invalid input data. [VatGRP2] "},
  };
  // Seven fields are one too few and give error 200's text. A bad third field is named VatGRP2,
  // the second group.
  for (auto [answer, text] : failures) {
    dev.Answer(answer, kOpen);
    EXPECT_FALSE(dev.Subtotal(true, false, false, subtotal, vats, 0));
    EXPECT_EQ(dev.LastErrorText, text);
  }
  // When the exchange itself fails, the subtotal is reset to 0.
  dev.FailExchange();
  EXPECT_FALSE(dev.Subtotal(true, false, false, subtotal, vats, 0));
  EXPECT_EQ(subtotal, 0);
}

TEST(Answers, CloseFiscalReceipt) {
  ScriptedDevice dev;
  int32_t all = 0;
  int32_t fisc = 0;
  // Two fields give all and fisc; an answer with one field fails with 200.
  dev.Answer("101,55");
  ASSERT_TRUE(dev.CloseFiscalReceipt(all, fisc));
  EXPECT_EQ(all, 101);
  EXPECT_EQ(fisc, 55);
  dev.Answer("101");
  EXPECT_FALSE(dev.CloseFiscalReceipt(all, fisc));
  EXPECT_EQ(dev.LastError, 200);
}

TEST(Answers, InvoiceRanges) {
  ScriptedDevice dev;
  int64_t start = -1, end = -1, current = -1;
  // Three numbers: start, end and the current invoice number.
  dev.Answer("100,200,150");
  ASSERT_TRUE(dev.ReadInvoiceRange(true, start, end, current));
  EXPECT_EQ(start, 100);
  EXPECT_EQ(end, 200);
  EXPECT_EQ(current, 150);

  // Two fields give 200, and here no status description follows the text. The outputs are reset,
  // so start reads 0.
  dev.Answer("100,200", StatusWith({{2, 0}}));
  EXPECT_FALSE(dev.ReadInvoiceRange(true, start, end, current));
  EXPECT_EQ(dev.LastError, 200);
  EXPECT_EQ(dev.LastErrorText, k200);  // no status text
  EXPECT_EQ(start, 0);
  dev.Answer("1,2,x");
  EXPECT_FALSE(dev.ReadInvoiceRange(true, start, end, current));
  EXPECT_EQ(dev.LastErrorText, "Invalid input data. [InInvCurrentvEnd]");

  // The answer's second number replaces end. An answer with no usable numbers still succeeds and
  // leaves both values as they were.
  start = 100, end = 101;
  dev.Answer("100,102");
  ASSERT_TRUE(dev.SetInvoiceRange(true, start, end));
  EXPECT_EQ(end, 102);
  dev.Answer("x");
  ASSERT_TRUE(dev.SetInvoiceRange(true, start, end));
  EXPECT_EQ(start, 100);
  EXPECT_EQ(end, 102);
  dev.Answer("", StatusWith({{1, 1}}));
  EXPECT_FALSE(dev.SetInvoiceRange(true, start, end));
  EXPECT_EQ(dev.LastErrorText, "The command is not allowed in the current fiscal regime. [1/1]");
}

// Status-shaped answer data is returned in place of the frame's status bytes. A five-character
// answer is not taken as status, so the frame's status is returned. The [0/0] flag fails the call
// with 205 and clears the output.
TEST(Answers, ReadStatusPrefersTheAnswerData) {
  ScriptedDevice dev;
  TDataBuffer status;
  std::string inData = StatusWith({{2, 5}});
  dev.Answer(inData, StatusWith({{2, 3}}));
  ASSERT_TRUE(dev.ReadStatus(true, status));
  EXPECT_EQ(status, inData);
  dev.Answer("12345", StatusWith({{2, 3}}));
  ASSERT_TRUE(dev.ReadStatus(true, status));
  EXPECT_EQ(status, StatusWith({{2, 3}}));
  dev.Answer(inData, StatusWith({{0, 0}}));
  EXPECT_FALSE(dev.ReadStatus(true, status));
  EXPECT_EQ(status, "");
  EXPECT_EQ(dev.LastError, 205);
}

TEST(Answers, ReceiptStateAndInfo) {
  ScriptedDevice dev;
  bool open = false;
  int32_t items = 0;
  double amount = 0, tender = -1;
  // Only an open field of "1" means open. Amount and tender are in hundredths, and tender is left
  // alone when the answer has no fourth field.
  dev.Answer("1,3,1000");
  ASSERT_TRUE(dev.ReadReceiptState(true, open, items, amount, tender));
  EXPECT_TRUE(open);
  EXPECT_EQ(items, 3);
  EXPECT_DOUBLE_EQ(amount, 10);
  EXPECT_EQ(tender, -1);
  dev.Answer("2,3,1000,999");
  ASSERT_TRUE(dev.ReadReceiptState(true, open, items, amount, tender));
  EXPECT_FALSE(open);
  EXPECT_DOUBLE_EQ(tender, 9.99);
  dev.Answer("x,3,1000");
  EXPECT_FALSE(dev.ReadReceiptState(true, open, items, amount, tender));
  EXPECT_EQ(dev.LastErrorText, "Invalid input data. [Open] ");

  bool canVoid = true, invoice = false;
  TVatSums taxes;
  int64_t next = 0;
  // The fields are the void flag, eight tax groups, the invoice flag and the next number. "1 " is
  // not read as "1", so canVoid becomes false. The next number 4200000001 needs more than 32 bits.
  dev.Answer("1 ,100,200,0,0,0,0,0,50,1,4200000001");
  ASSERT_TRUE(dev.ReadCurrentReceiptInfo(canVoid, taxes, invoice, next));
  EXPECT_FALSE(canVoid);
  EXPECT_TRUE(invoice);
  EXPECT_EQ(next, 4200000001);
  EXPECT_DOUBLE_EQ(taxes[7], 0.5);
  double total = 0;
  // The total is the sum of the eight tax groups: 100 + 200 + 50 hundredths gives 3.5. A bad
  // second group names Tax2 and resets the total to 0.
  dev.Answer("1,100,200,0,0,0,0,0,50,0,1");
  ASSERT_TRUE(dev.ReadReceiptTotal(canVoid, total, invoice));
  EXPECT_TRUE(canVoid);
  EXPECT_FALSE(invoice);
  EXPECT_DOUBLE_EQ(total, 3.5);
  dev.Answer("1,100,z,0,0,0,0,0,50,0,1");
  EXPECT_FALSE(dev.ReadReceiptTotal(canVoid, total, invoice));
  EXPECT_EQ(dev.LastErrorText, "Invalid input data. [Tax2] ");
  EXPECT_EQ(total, 0);
}
