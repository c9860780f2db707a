// Arguments -> the exact request each command sends, or the refusal before any exchange.
#include <gtest/gtest.h>

#include <functional>

#include "ScriptedDevice.h"
#include "platform/Cp1251.h"

using namespace printer;
using printer_test::ScriptedDevice;
using printer_test::StatusWith;

namespace {

const char kGroupA = '\xC0';  // Cyrillic capital А, tax group A

// A case either sends a request, with refusedCode 0 and cmd and data expected, or is refused with
// refusedCode and refusedText and sends nothing at all.
struct RequestCase {
  const char* name;
  std::function<bool(TBaseDevice&)> run;
  uint8_t cmd;
  std::string data;  // expected request; unused when refused
  int refusedCode = 0;
  std::string refusedText = "";
};

// A refund on the same device: both fiscal memory numbers are equal, so the request carries no
// date or invoice number.
TFiskParam Refund() {
  TFiskParam p;
  p.OperName = "1";
  p.UniqueSellNo = "DT123456-0001-0000117";
  p.IsStorno = true;
  p.Strono_FMIN = "50123456";
  p.Device_FMIN = "50123456";
  p.Strono_RecieptNum = 117;
  p.Strono_Reason = 'R';
  return p;
}

bool Open(TBaseDevice& d, TFiskParam p) {
  int32_t all = 0;
  int32_t fisc = 0;
  return d.OpenStornoReceipt(p, all, fisc);
}

// A day count plus the time of day as a fraction of a day: 14*3600 + 7*60 + 9 = 50829 seconds out
// of 86400. The refund request below prints it as T14:07:09.
const double kMarch5 = 45356 + (14 * 3600 + 7 * 60 + 9) / 86400.0;

std::vector<RequestCase> Cases() {
  char code = 0;
  double amount = 0;
  // The lambdas that capture nothing cannot use locals, so the outputs they pass by reference are
  // static and outlive Cases(). The payment lambdas use [=] mutable instead, so code and amount
  // bind to each lambda's own copies.
  static double subtotal = 0;
  static TVatSums vats{};
  static int64_t start = 0;
  static int64_t end = 0;
  return {
      {"diag with checksum",
       [](TBaseDevice& d) {
         TDiagnosticInfo i;
         return d.ReadDiagnosticInfo(true, i);
       },
       0x5A, "1"},
      {"diag plain",
       [](TBaseDevice& d) {
         TDiagnosticInfo i;
         return d.ReadDiagnosticInfo(false, i);
       },
       0x5A, "0"},
      {"constants",
       [](TBaseDevice& d) {
         TPrnConst c;
         return d.ReadPrinterConstants(c);
       },
       0x80, ""},
      {"currency",
       [](TBaseDevice& d) {
         int32_t m;
         return d.ReadCurrencyMode(m);
       },
       0x83, ""},
      {"amounts",
       [](TBaseDevice& d) {
         // The payment amounts read sends the fixed data "11".
         TPaymentAmounts a;
         return d.ReadPaymentAmounts(a);
       },
       0x6E, "11"},
      {"refund same device", [](TBaseDevice& d) { return Open(d, Refund()); }, 0x90,
       "1,DT123456-0001-0000117,S,50123456,R,117"},
      {"refund other device with date and invoice",
       [](TBaseDevice& d) {
         auto p = Refund();
         p.Device_FMIN = "50999999";
         p.Strono_Inv_Date = kMarch5;
         p.Stron_InvoiceNo = 4200000001;
         return Open(d, p);
       },
       0x90, "1,DT123456-0001-0000117,S,50123456,R,117,2024-03-05T14:07:09,4200000001"},
      {"refund same device ignores date",
       [](TBaseDevice& d) {
         auto p = Refund();
         p.Strono_Inv_Date = kMarch5;
         return Open(d, p);
       },
       0x90, "1,DT123456-0001-0000117,S,50123456,R,117"},
      {"invoice receipt",
       [](TBaseDevice& d) {
         auto p = Refund();
         p.IsInvoice = true;
         return Open(d, p);
       },
       0x90, "1,DT123456-0001-0000117,I"},
      {"plain receipt",
       [](TBaseDevice& d) {
         auto p = Refund();
         p.IsStorno = false;
         return Open(d, p);
       },
       0x90, "1,DT123456-0001-0000117"},
      {"refund reason O on another device",
       [](TBaseDevice& d) {
         // Reason O is refused when the devices differ. The error text ends with the request as
         // built so far, after '#'.
         auto p = Refund();
         p.Device_FMIN = "x";
         p.Strono_Reason = 'O';
         return Open(d, p);
       },
       0x90, "", 201,
       "Invalid input data. Reason \"O\" is invalid for this device.# "
       "1,DT123456-0001-0000117,S,50123456,O,117"},
      {"refund bad reason",
       [](TBaseDevice& d) {
         // The text shows the request built up to the fiscal memory number, where the bad reason
         // stopped it.
         auto p = Refund();
         p.Strono_Reason = 'X';
         return Open(d, p);
       },
       0x90, "", 201,
       "Invalid input data. Invalid reason \"X\"# 1,DT123456-0001-0000117,S,50123456,"},
      {"refund receipt number 0",
       [](TBaseDevice& d) {
         auto p = Refund();
         p.Strono_RecieptNum = 0;
         return Open(d, p);
       },
       0x90, "", 201,
       "Invalid input data. Invalid reciept num  \"0\"# 1,DT123456-0001-0000117,S,50123456,R"},
      {"refund blank sale number",
       [](TBaseDevice& d) {
         // A sale number that is only blank is refused right after the operator is written.
         auto p = Refund();
         p.UniqueSellNo = " ";
         return Open(d, p);
       },
       0x90, "", 201, "Invalid input data. [UniqueSellNo]# 1,"},
      {"sell quantity 1", [](TBaseDevice& d) { return d.SellItem("Milk", "", kGroupA, 1.5, 1, 0); },
       0x31,
       "Milk\t\xC0"
       "1.50"},
      {"sell two lines, quantity, percent",
       [](TBaseDevice& d) { return d.SellItem("A,b", "<c>", '\xC7', 2, 2.5, -10); }, 0x31,
       "A^x2c;b\n^lt;c^gt;\t\xC7"
       "2.00*2.500,-10.00"},
      {"sell second line only",
       [](TBaseDevice& d) { return d.SellItem("", "B", kGroupA, 0, 1, 0); }, 0x31,
       "\nB\t\xC0"
       "0.00"},
      {"sell latin A", [](TBaseDevice& d) { return d.SellItem("x", "", 'A', 1, 1, 0); }, 0x31, "",
       201, "Invalid input data. [VatGrp]"},
      {"sell group past З", [](TBaseDevice& d) { return d.SellItem("x", "", '\xC8', 1, 1, 0); },
       0x31, "", 201, "Invalid input data. [VatGrp]"},
      {"discount percent", [](TBaseDevice& d) { return d.DiscountLastPlu(false, -10); }, 0x91,
       "P,-10.00"},
      {"discount absolute", [](TBaseDevice& d) { return d.DiscountLastPlu(true, 1.5); }, 0x91,
       "A,1.50"},
      {"subtotal plain",
       [](TBaseDevice& d) { return d.Subtotal(true, false, false, subtotal, vats, 0); }, 0x33,
       "10"},
      {"subtotal percent",
       [](TBaseDevice& d) { return d.Subtotal(true, false, false, subtotal, vats, -5); }, 0x33,
       "10,-5.00"},
      {"subtotal absolute",
       [](TBaseDevice& d) { return d.Subtotal(false, true, true, subtotal, vats, 2); }, 0x33,
       "01;2.00"},
      {"styled 0", [](TBaseDevice& d) { return d.PrintStyledText("a,b", 0); }, 0x36, "a^x2c;b"},
      {"styled 1", [](TBaseDevice& d) { return d.PrintStyledText("x", 1); }, 0x36, "^#4;x^#2;"},
      {"styled 2", [](TBaseDevice& d) { return d.PrintStyledText("x", 2); }, 0x36, "^#3;x^#2;"},
      {"styled 3", [](TBaseDevice& d) { return d.PrintStyledText("x", 3); }, 0x36, "^#5;x^#2;"},
      {"text", [](TBaseDevice& d) { return d.PrintText("a&b\r\n"); }, 0x36, "a^amp;b^xd;^xa;"},
      {"barcode", [](TBaseDevice& d) { return d.PrintBarcode(4, "123,4", true); }, 0x54, "4,123,4"},
      {"qr semicolon", [](TBaseDevice& d) { return d.PrintBarcode(6, "x", false); }, 0x54, "6;x"},
      {"barcode type 7", [](TBaseDevice& d) { return d.PrintBarcode(7, "x", true); }, 0x54, "", 201,
       "Invalid input data. [BarcodeType]"},
      {"barcode type 0", [](TBaseDevice& d) { return d.PrintBarcode(0, "x", true); }, 0x54, "", 201,
       "Invalid input data. [BarcodeType]"},
      {"payment",
       [=](TBaseDevice& d) mutable { return d.Payment("", "", 'P', 12.3, code, amount); }, 0x35,
       "\tP+12.30"},
      {"payment negative with texts",
       [=](TBaseDevice& d) mutable { return d.Payment("Card", "No,1", 'D', -5, code, amount); },
       0x35, "Card\nNo^x2c;1\tD-5.00"},
      {"payment mode S",
       [=](TBaseDevice& d) mutable { return d.Payment("", "", 'S', 1, code, amount); }, 0x35, "",
       201, "Invalid input data. [PaidMode]"},
      {"currency payment",
       [=](TBaseDevice& d) mutable {
         // The rate is written with five decimals, and the currency name is trimmed.
         return d.PaymentInCurrency("", "", 'P', 10, 1.95583, " EUR ", code, amount);
       },
       0x35, "\tP+10.00,1.95583,EUR"},
      {"currency payment rate -1",
       [=](TBaseDevice& d) mutable {
         // A rate of -1 sends L in place of a rate and a currency.
         return d.PaymentInCurrency("", "", 'P', 10, -1, "EUR", code, amount);
       },
       0x35, "\tP+10.00,L"},
      {"currency payment rate 0",
       [=](TBaseDevice& d) mutable {
         // A rate this small is sent with no rate at all.
         return d.PaymentInCurrency("", "", 'P', 10, 0.0000005, "EUR", code, amount);
       },
       0x35, "\tP+10.00"},
      {"client full",
       [](TBaseDevice& d) {
         // Only six of the ten values reach the request, and "Mol", "8" and "9" are left out. The
         // comma in the firm name is escaped, and the town and address are joined by \n.
         TClientInfo c{"Firm,Ltd", "T2",   "123456789", "Sofia", "Main 1",
                       "Mol",      "Ivan", "8",         "9",     "T10"};
         return d.PrintClientData(c);
       },
       0x39, "123456789\tT10\tIvan\tFirm^x2c;Ltd\tT2\tSofia\nMain 1"},
      {"client address without town",
       [](TBaseDevice& d) {
         TClientInfo c;
         c.Bulstat = "111111110";
         c.Address = "A<1>";
         return d.PrintClientData(c);
       },
       0x39, "111111110\t\t\t\t\tA^lt;1^gt;"},
      {"client only eik",
       [](TBaseDevice& d) {
         TClientInfo c;
         c.Bulstat = "111111110";
         return d.PrintClientData(c);
       },
       0x39, "111111110\t\t\t\t"},
      {"client blank eik",
       [](TBaseDevice& d) {
         TClientInfo c;
         c.Bulstat = " ";
         c.FirmName = "x";
         return d.PrintClientData(c);
       },
       0x39, "", 201, "Invalid input data. EIK"},
      {"close",
       [](TBaseDevice& d) {
         int32_t a, f;
         return d.CloseFiscalReceipt(a, f);
       },
       0x38, ""},
      {"drawer", [](TBaseDevice& d) { return d.OpenCashDrawer(15); }, 0x6A, "15"},
      {"operator", [](TBaseDevice& d) { return d.SetOperatorName(3, "", "  Ivan "); }, 0x66,
       "3,,Ivan"},
      {"operator blank", [](TBaseDevice& d) { return d.SetOperatorName(3, "", " \t"); }, 0x66, "",
       201, "Invalid input data. [OpName]"},
      {"read storno range",
       [](TBaseDevice& d) {
         int64_t a, b, c;
         return d.ReadInvoiceRange(true, a, b, c);
       },
       0x42, "S"},
      {"read invoice range",
       [](TBaseDevice& d) {
         int64_t a, b, c;
         return d.ReadInvoiceRange(false, a, b, c);
       },
       0x42, ""},
      {"set storno range",
       [](TBaseDevice& d) {
         start = 100, end = 100;
         return d.SetInvoiceRange(true, start, end);
       },
       0x42, "S,100,100"},
      {"set range",
       [](TBaseDevice& d) {
         // 99999999999 is the largest value accepted. The cases below refuse 100000000000, and
         // they also refuse an end below its start.
         start = 1, end = 99999999999;
         return d.SetInvoiceRange(false, start, end);
       },
       0x42, "1,99999999999"},
      {"set range reversed",
       [](TBaseDevice& d) {
         start = 101, end = 100;
         return d.SetInvoiceRange(true, start, end);
       },
       0x42, "", 201, "Invalid input data. [InvEnd]"},
      {"set range start too big",
       [](TBaseDevice& d) {
         start = 100000000000, end = 100000000000;
         return d.SetInvoiceRange(true, start, end);
       },
       0x42, "", 201, "Invalid input data. [InvStart]"},
      {"set range end too big",
       [](TBaseDevice& d) {
         start = 1, end = 100000000000;
         return d.SetInvoiceRange(true, start, end);
       },
       0x42, "", 201, "Invalid input data. [InvEnd]"},
      {"status full",
       [](TBaseDevice& d) {
         TDataBuffer s;
         return d.ReadStatus(true, s);
       },
       0x4A, "W"},
      {"receipt state",
       [](TBaseDevice& d) {
         bool o;
         int32_t n;
         double a, t;
         return d.ReadReceiptState(true, o, n, a, t);
       },
       0x4C, "T"},
      {"receipt info",
       [](TBaseDevice& d) {
         bool v, i;
         TVatSums t;
         int64_t n;
         return d.ReadCurrentReceiptInfo(v, t, i, n);
       },
       0x67, ""},
      {"cancel", [](TBaseDevice& d) { return d.CancelFiscalReceipt(); }, 0x3C, ""},
      {"close non-fiscal",
       [](TBaseDevice& d) {
         int32_t a;
         return d.CloseNonFiscalReceipt(a);
       },
       0x27, ""},
  };
}

}  // namespace

// Each case has one failing exchange queued. LastError starts at -1, so a refusal that never sets
// the error shows up.
TEST(RequestData, EachCommandSendsExactlyItsData) {
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    ScriptedDevice dev;
    dev.FailExchange();
    dev.LastError = -1;
    bool ok = c.run(dev);
    EXPECT_FALSE(ok);
    if (c.refusedCode != 0) {
      // A refusal must come before SendCommand, so not one request is recorded.
      EXPECT_TRUE(dev.requests.empty());
      EXPECT_EQ(dev.LastError, c.refusedCode);
      EXPECT_EQ(dev.LastErrorText, c.refusedText);
      continue;
    }
    ASSERT_EQ(dev.requests.size(), 1u);
    EXPECT_EQ(dev.requests[0].cmd, c.cmd);
    EXPECT_EQ(dev.requests[0].data, c.data);
    // Every command in the table is sent with 4 retries.
    EXPECT_EQ(dev.requests[0].retries, 4);
    // A failed exchange is reported as the exchange left it.
    EXPECT_EQ(dev.LastError, 107);
    EXPECT_EQ(dev.LastErrorText, "exchange failed");
  }
}

// No reply is scripted, so the exchange fails, but the request is still recorded with the single
// attempt it asked for.
TEST(RequestData, ShortStatusReadUsesOneAttempt) {
  ScriptedDevice dev;
  TDataBuffer status;
  dev.ReadStatus(false, status);
  ASSERT_EQ(dev.requests.size(), 1u);
  EXPECT_EQ(dev.requests[0].data, "X");
  EXPECT_EQ(dev.requests[0].retries, 1);
}
