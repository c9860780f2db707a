/*
 * Tests TReciept::LoadFromText end to end. The text is cut into lines, and each line counts as a
 * line number even when blank or unknown. Header records fill Header, and item records become
 * items indexed by their line. Receipts dated before the cut-over to euro have their leva prices,
 * amounts off the subtotal and payments converted at 1.95583, while percentages and the journal's
 * own figures are kept as written. Each failure is an EUserMsgError: its user message names the
 * kind, and its message wraps the inner text together with the line being read.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ReceiptTestSupport.h"
#include "base/StrResUnit.h"
#include "receipt/DateTimeText.h"

namespace {

// Headers on each side of the cut-over: the 2025 one makes leva figures convert, the 2026 one
// leaves them as written.
const std::string k2025 = FiscalLine("2025-06-15T10:30:00");
const std::string k2026 = FiscalLine("2026-01-01T00:00");

// Any parse failure propagates, so a test using this fails on an exception.
TReciept Parsed(const std::string& text) {
  TReciept reciept;
  reciept.LoadFromText(text);
  return reciept;
}

TEST(LoadFromTextTest, ReadsATypicalReceiptInJournalOrder) {
  const std::string text =
      "r_fiscal,2024-12-31T23:59:59,17\r\n"
      "header,1,5,Ivan Petrov@OO123456-0001-0000042\r\n"
      "plu,1,2.000,10.00,1,Hlyab^xa;Bread ^XAwhite\r\n"
      "unknown,record,is,skipped\r\n"
      "\r\n"
      "mod,1,st_prc,-10.00\r\n"
      "cmt,^#3;WELCOME^#2\r\n"
      "pt,0,20.00,1.00000,EUR,x,-3.50\r\n";
  const TReciept r = Parsed(text);
  ASSERT_TRUE(r.IsValid());
  // RawText keeps the text exactly as given, CR LF included.
  EXPECT_EQ(r.RawText, text);
  // 23:59:59 is 86399 seconds into the day, added to the encoded date as a fraction of a day.
  EXPECT_EQ(r.Header->DateTime, *EncodeDate(2024, 12, 31) + 86399.0 / 86400);
  EXPECT_EQ(r.Header->RecieptNo, 17);
  EXPECT_EQ(r.Header->OperNo, 5);
  // The header's last field is split at '@' into operator name and unique sale number.
  EXPECT_EQ(r.Header->OperName, "Ivan Petrov");
  EXPECT_EQ(r.Header->UniqueSellNo, "OO123456-0001-0000042");
  EXPECT_EQ(r.Header->InvoiceNo, 0);
  EXPECT_EQ(r.Header->RecieptType, "");
  EXPECT_EQ(IndexesOf(r), (std::vector<int32_t>{2, 5, 6, 7}));

  const auto* plu = ItemsOf<TPluObject>(r).at(0);
  // The first "^xa;" splits the field into Numb and Name, and the "^XA" left in the name is
  // removed without regard to case.
  EXPECT_EQ(plu->Numb, "Hlyab");
  EXPECT_EQ(plu->Name, "Bread white");
  // 10.00 leva / 1.95583 = 5.1129..., rounded to 5.11.
  EXPECT_EQ(plu->Price, 5.11);
  EXPECT_EQ(plu->Quant, 2.0);
  EXPECT_EQ(plu->TaxGrp, 1);
  const auto* discount = ItemsOf<TDiscountObject>(r).at(0);
  EXPECT_EQ(discount->DiscType, 2);
  EXPECT_EQ(discount->DiscValue, -10.0);  // percentages are never converted
  const auto* line = ItemsOf<TLineObject>(r).at(0);
  // The "^#3;" marker selects DBWIDTH, and the trailing "^#2" is dropped from the text.
  EXPECT_EQ(line->Command, "DBWIDTH");
  EXPECT_EQ(line->Line, "WELCOME");
  const auto* pay = ItemsOf<TPaymentObject>(r).at(0);
  // PayType is the record's pay number plus one: pt,0 gives 1 here, pt,3 gives 4 and pt,-1 gives 0
  // below.
  EXPECT_EQ(pay->PayType, 1);
  // 20.00 euro less the change of 3.50 leva (1.79 euro), exactly the double of 18.21
  EXPECT_EQ(pay->PaySum, 18.21);
  EXPECT_EQ(pay->PayCourse, 1.0);
  EXPECT_EQ(pay->CurrAbr, "EUR");
}

// The boundary is the date itself: the last second of 2025 still converts 10.00 leva to 5.11,
// while midnight of 1 January 2026 keeps 10.00. A plu with no name field leaves Name empty.
TEST(LoadFromTextTest, ConvertsLevaOnlyBeforeTheCutOverDate) {
  const std::pair<const char*, double> cases[] = {
      {"2024-12-31T23:59:59", 5.11},
      {"2025-12-31T23:59:59", 5.11},
      {"2026-01-01T00:00", 10.00},
      {"2031-07-01T12:00", 10.00},
  };
  for (const auto& [date, price] : cases) {
    const TReciept r = Parsed(FiscalLine(date) + "plu,1,2.000,10.00,1,Hlyab");
    EXPECT_EQ(ItemsOf<TPluObject>(r).at(0)->Price, price) << date;
    EXPECT_EQ(ItemsOf<TPluObject>(r).at(0)->Name, "") << date;
  }
}

TEST(LoadFromTextTest, PaymentsAreKeptNetOfChange) {
  struct Case {
    std::string text;
    int32_t payType;
    double paySum;
  };
  // 20.00 euro less 3.50 change is 16.50. 20.00 leva is 10.23 euro, less 1.79 for the change,
  // giving 8.44. Change equal to or above the sum is not taken off, so the payment stays 20.00.
  const Case cases[] = {
      {k2026 + "plu,1,1,1,1,A\npt,0,20.00,1.00000,EUR,x,-3.50", 1, 16.50},
      {k2025 + "plu,1,1,1,1,A\npt,0,20.00,1.00000,BGN,x,-3.50", 1, 8.44},  // 10.23 - 1.79
      {k2026 + "plu,1,1,1,1,A\npt,3,20.10,1,BGN,x,-3.37", 4, 16.73},
      {k2026 + "plu,1,1,1,1,A\npt,0,20.00,1,BGN,x,0", 1, 20.00},
      {k2026 + "plu,1,1,1,1,A\npt,0,20.00,1,BGN,x,-20.00", 1, 20.00},  // nothing would be left
      {k2026 + "plu,1,1,1,1,A\npt,0,20.00,1,BGN,x,-25", 1, 20.00},
      {k2026 + "plu,1,1,1,1,A\npt,-1,5,1,BGN,x,0", 0, 5.00},
  };
  for (const auto& c : cases) {
    const TReciept r = Parsed(c.text);
    const auto* pay = ItemsOf<TPaymentObject>(r).at(0);
    EXPECT_EQ(pay->PayType, c.payType) << c.text;
    EXPECT_EQ(pay->PaySum, c.paySum) << c.text;
  }
}

// Before the euro: leva are converted, euro stay euro (the printer's own currency, course 1), and
// another currency keeps its amount while its course in leva becomes one in euro. Change is
// given in the receipt's own money and comes off in the payment's currency.
TEST(LoadFromTextTest, PaymentsOfReceiptsInLevaAndInOtherCurrencies) {
  struct Case {
    std::string text;
    double paySum;
    double payCourse;
  };
  // Worked figures: 20.00 euro less 3.50 leva (1.79 euro) is 18.21. 10.00 leva (5.11) less 1.10
  // leva (0.56) is 4.55. A USD course of 1.80 leva becomes 1.80 / 1.95583 = 0.92033 euro. The
  // change of 1.80 leva at that course is 1.00 USD, leaving 9.00.
  const Case cases[] = {
      {k2025 + "pt,0,10.00,1.95583,EUR,x,0", 10.00, 1},  // was 5.11 at 1.95583
      {k2025 + "pt,0,20.00,1.95583,EUR,x,-3.50", 18.21, 1},
      {k2025 + "pt,0,10.00,1.00000,BGN,x,-1.10", 4.55, 1},  // 5.11 - 0.56
      {k2025 + "pt,0,10.00,1.80000,USD,x,0", 10.00, 0.92033},
      {k2025 + "pt,0,10.00,1.80000,USD,x,-1.80", 9.00, 0.92033},  // 1.80 leva = 1.00 USD
      {k2026 + "pt,0,20.00,0.92000,USD,x,-0.92", 19.00, 0.92},    // 0.92 euro = 1.00 USD
      {k2026 + "pt,0,20.00,1.00000,EUR,x,-3.50", 16.50, 1},
  };
  for (const auto& c : cases) {
    const TReciept r = Parsed(c.text + "\nplu,1,1,1,1,A");
    const auto* pay = ItemsOf<TPaymentObject>(r).at(0);
    EXPECT_EQ(pay->PaySum, c.paySum) << c.text;
    EXPECT_EQ(pay->PayCourse, c.payCourse) << c.text;
  }
  // The journal's own figures stay with the item, for whoever shows them.
  const TReciept r = Parsed(k2025 +
                            "plu,1,3.000,1.30,2,A\nmod,1,st_abs,-1.00\n"
                            "pt,0,10.00,1.80000,USD,x,-1.80");
  // The Journal fields keep the figures as written before conversion, while the item's own fields
  // hold the converted ones.
  EXPECT_EQ(ItemsOf<TPluObject>(r).at(0)->JournalPrice, 1.30);
  EXPECT_EQ(ItemsOf<TDiscountObject>(r).at(0)->JournalValue, -1.00);
  // -1.00 leva off the subtotal / 1.95583 = -0.511..., stored as -0.51 euro.
  EXPECT_EQ(ItemsOf<TDiscountObject>(r).at(0)->DiscValue, -0.51);
  const auto* pay = ItemsOf<TPaymentObject>(r).at(0);
  EXPECT_EQ(pay->JournalSum, 10.00);
  EXPECT_EQ(pay->JournalChange, -1.80);
  EXPECT_EQ(pay->JournalCourse, 1.80);
  EXPECT_EQ(pay->CurrAbr, "USD");
}

TEST(LoadFromTextTest, CommentsChooseTheirCommandByMarker) {
  struct Case {
    const char* record;
    const char* command;
    const char* line;
  };
  // Markers "^#3" to "^#6" pick the command as listed. For QR and bar codes the text up to the
  // payload is dropped and the payload trimmed. A leading "^#2" before struck text is removed too.
  // Text without a leading marker keeps its whole content, markers included, under an empty
  // command.
  const Case cases[] = {
      {"cmt,^#3;WELCOME^#2", "DBWIDTH", "WELCOME"},
      {"cmt,^#4;^#2 Struck ", "DBSTRIKE", "Struck"},
      {"cmt,^#5;Bold", "BOLD", "Bold"},
      {"cmt,^#6^X2C;a;b;c;#^^xahttps://x.bg/q", "QRCODE", "https://x.bg/q"},
      {"cmt,^#4^x2c;a;b;c; 1234567890 ", "BARCODE", "1234567890"},
      {"cmt,Thank you", "", "Thank you"},
      {"cmt,Thank you^x2c come again;^#2", "", "Thank you^x2c come again;^#2"},
  };
  for (const auto& c : cases) {
    const TReciept r = Parsed(k2026 + "plu,1,1,1,1,A\n" + c.record);
    const auto lines = ItemsOf<TLineObject>(r);
    ASSERT_EQ(lines.size(), 1u) << c.record;
    EXPECT_EQ(lines[0]->Command, c.command) << c.record;
    EXPECT_EQ(lines[0]->Line, c.line) << c.record;
  }
  // A cmt with no field, or with only blanks and control characters, adds no line item.
  EXPECT_TRUE(ItemsOf<TLineObject>(Parsed(k2026 + "plu,1,1,1,1,A\ncmt\ncmt, \x01")).empty());
}

TEST(LoadFromTextTest, HeaderRecordsFillTheHeader) {
  const std::string longName(300, 'N');
  // Header records may come before r_fiscal and still fill the one header.
  const TReciept r = Parsed(
      "INVH,0000000123\n"
      "invf,Ivan Ivanov," +
      longName +
      ",Sofia^xa;Vitosha 1^xa;et.2,123456789,Note\n"
      "header,1,-7,Maria@ \n" +
      k2026 + "plu,1,1,1,1,A\nCancel\ncredit");
  const TRecieptHeader& h = *r.Header;
  // Leading zeros of the invoice number are ignored.
  EXPECT_EQ(h.InvoiceNo, 123);
  EXPECT_EQ(h.ClientData.Customer, "Ivan Ivanov");
  // The 300-character firm name is cut to 255.
  EXPECT_EQ(h.ClientData.FirmName, std::string(255, 'N'));
  // Only the first "^xa;" becomes a separator, so the town is Sofia, and the address runs to the
  // next ';' with its "^xa" kept; "et.2" is not stored.
  EXPECT_EQ(h.ClientData.Town, "Sofia");
  EXPECT_EQ(h.ClientData.Address, "Vitosha 1^xa");
  EXPECT_EQ(h.ClientData.Bulstat, "123456789");
  EXPECT_EQ(h.ClientData.Text2, "Note");
  EXPECT_EQ(h.ClientData.Mol + h.ClientData.Text8 + h.ClientData.Text9 + h.ClientData.Text10, "");
  EXPECT_EQ(h.OperNo, -7);
  EXPECT_EQ(h.OperName, "Maria");
  // An empty sale number after '@' falls back to DefaultUniqueSaleNo.
  EXPECT_EQ(h.UniqueSellNo, DefaultUniqueSaleNo);
  EXPECT_EQ(h.RecieptType, "credit");  // the later record wins
  // The receipt type is matched without case and stored in lower case.
  EXPECT_EQ(Parsed(k2026 + "plu,1,1,1,1,A\ncAnCeL").Header->RecieptType, "cancel");
  // An operator field that is not a number gives -1.
  EXPECT_EQ(Parsed(k2026 + "header,1,x\nplu,1,1,1,1,A").Header->OperNo, -1);
}

TEST(LoadFromTextTest, ArticleFieldsAndFallbacks) {
  const TReciept r = Parsed(k2026 +
                            "RFN,1,0.500,  12,x, Milk ^xa^xa;^XAFresh^xa milk\n"
                            "plu,1,-0,1e3,8,A\n"
                            "plu,1,1,2.5,2");
  const auto plus = ItemsOf<TPluObject>(r);
  ASSERT_EQ(plus.size(), 3u);
  EXPECT_EQ(plus[0]->Numb, "Milk ^xa");
  EXPECT_EQ(plus[0]->Name, "Fresh milk");
  EXPECT_EQ(plus[0]->Price, 12.0);
  EXPECT_EQ(plus[0]->Quant, 0.5);
  EXPECT_EQ(plus[0]->TaxGrp, 50);
  EXPECT_EQ(plus[1]->Price, 1000.0);
  // A quantity of -0 is stored as +0, so the sign bit is clear.
  EXPECT_FALSE(std::signbit(plus[1]->Quant));
  EXPECT_EQ(plus[1]->TaxGrp, 8);
  // With no name field, Numb is empty.
  EXPECT_EQ(plus[2]->Numb, "");
}

TEST(LoadFromTextTest, VoidsReferToTextLinesCountingBlankOnes) {
  const TReciept r = Parsed(k2026 +            // line 0
                            "\r\r\n"           // lines 1, 2
                            "plu,1,1,1,1,A\n"  // 3
                            "plu,1,1,2,1,B\n"  // 4
                            "vd,3\n"
                            "plu,1,1,3,1,C");  // 6
  EXPECT_EQ(IndexesOf(r), (std::vector<int32_t>{4, 6}));
}

// Each load starts from an empty receipt: the invoice number and both items of the first load are
// gone.
TEST(LoadFromTextTest, ALoadReplacesWhatAnEarlierLoadLeft) {
  TReciept r;
  r.LoadFromText(k2026 + "invh,5\nplu,1,1,1,1,A\nplu,1,1,1,1,B");
  r.LoadFromText(k2026 + "plu,1,1,1,1,C");
  EXPECT_EQ(r.Header->InvoiceNo, 0);
  ASSERT_EQ(ItemsOf<TPluObject>(r).size(), 1u);
  EXPECT_EQ(ItemsOf<TPluObject>(r)[0]->Numb, "C");
}

// Header and item errors give msgRecieptDataError with the inner text wrapped. A missing header,
// no items and a second header have user messages of their own, and they also put their text in
// front of the wrap.
TEST(LoadFromTextTest, EveryFailureCarriesItsTextsAndTheLine) {
  const std::string noHeader = "Reciept not found or cat't refund this type of reciept.";
  const std::string noItems = "No items found in reciept";
  const std::string many = "More than one reciept header in data";
  // The wrapped form: the inner text, then the line being read when the failure came.
  const auto failed = [](const std::string& inner, const std::string& line) {
    return "Process reciept failed: " + inner + " RowData: " + line;
  };
  struct Case {
    std::string text;
    std::string userMsg;
    std::string message;
  };
  // Cases in order: blank text, reported with an empty row; bad plu numbers on both sides of the
  // cut-over, including the int32 maximum as a price; receipt number 0 or text, and month 13;
  // invoice number 0; no header, where the row is the last line read, blank when the text ends in
  // one; nothing left after voids; a second r_fiscal, reported at that line; a repeated or zero
  // void; priced and type records before r_fiscal; bad change, sum, course and pay number; and bad
  // discount fields.
  const Case cases[] = {
      {" \r\n\t\n", msgRecieptDataError, failed("Empty reciept text", "")},
      {k2025 + "plu,1,2.000,abc,1,X", msgRecieptDataError,
       failed("Add plu failed: Invalid value for price or quantity", "plu,1,2.000,abc,1,X")},
      {k2026 + "plu,1,2.000,abc,1,X", msgRecieptDataError,
       failed("Add plu failed: Invalid value for price or quantity", "plu,1,2.000,abc,1,X")},
      {k2026 + "plu,1,x,1,1,X", msgRecieptDataError,
       failed("Add plu failed: Invalid value for price or quantity", "plu,1,x,1,1,X")},
      {k2026 + "plu,1,1,2147483647.0,1,X", msgRecieptDataError,
       failed("Add plu failed: Invalid value for price or quantity", "plu,1,1,2147483647.0,1,X")},
      {"r_fiscal,2024-12-31T10:00,0", msgRecieptDataError,
       failed("Invalid reciept nom in data \"r_fiscal,2024-12-31T10:00,0\"",
              "r_fiscal,2024-12-31T10:00,0")},
      {"r_fiscal,2024-12-31T10:00,x", msgRecieptDataError,
       failed("Invalid reciept nom in data \"r_fiscal,2024-12-31T10:00,x\"",
              "r_fiscal,2024-12-31T10:00,x")},
      {"r_fiscal,2024-13-31T10:00,1", msgRecieptDataError,
       failed("'2024-13-31T10:00' is not a valid date and time", "r_fiscal,2024-13-31T10:00,1")},
      {"invh,0", msgRecieptDataError, failed("Invalid invoice nom in data \"invh,0\"", "invh,0")},
      // The doubled text is the parser's own wording, kept as stored logs and callers know it.
      {"cmt,Hello\n\n", msgRecieptNotFound,
       noHeader + " Process reciept failed: " + noHeader + " RowData: "},
      {"cmt,Hello", msgRecieptNotFound,
       noHeader + " Process reciept failed: " + noHeader + " RowData: cmt,Hello"},
      {k2026 + "cmt,Hello", msgNoItems,
       noItems + " Process reciept failed: " + noItems + " RowData: cmt,Hello"},
      {k2026 + "plu,1,1,1,1,A\nvd,1", msgNoItems,
       noItems + " Process reciept failed: " + noItems + " RowData: vd,1"},
      // Two receipts in one answer: refunding "the last of them" would quote one never asked for.
      {k2026 + "plu,1,1,1,1,A\n" + k2026 + "plu,1,1,1,1,B", msgManyReciepts,
       many + " Process reciept failed: " + many + " RowData: r_fiscal,2026-01-01T00:00,17"},
      {k2026 + "plu,1,1,1,1,A\nvd,1\nvd,1", msgRecieptDataError,
       failed("Add void. Index is not found in object list.", "vd,1")},
      {k2026 + "plu,1,1,1,1,A\nvd,0", msgRecieptDataError,
       failed("Add void. Index is invalid  ", "vd,0")},
      {"plu,1,1,1,1,A\n" + k2026, msgRecieptDataError,
       failed("No reciept header before the \"plu\" record", "plu,1,1,1,1,A")},
      {"Cancel\n" + k2026, msgRecieptDataError,
       failed("No reciept header before the \"Cancel\" record", "Cancel")},
      {"credit\n", msgRecieptDataError,
       failed("No reciept header before the \"credit\" record", "credit")},
      {"pt,0,1,1,BGN,x,0", msgRecieptDataError,
       failed("No reciept header before the \"pt\" record", "pt,0,1,1,BGN,x,0")},
      {k2026 + "pt,0,20.00,1.00000,,x,-3.50", msgRecieptDataError,
       failed("Add pay failed: Invalid value for changes", "pt,0,20.00,1.00000,,x,-3.50")},
      {k2026 + "pt,0,nan,x,BGN,x,0", msgRecieptDataError,
       failed("Add pay failed: Invalid value for changes", "pt,0,nan,x,BGN,x,0")},
      {k2026 + "pt,0,1,inf,BGN,x,0", msgRecieptDataError,
       failed("Add pay failed: Invalid value for pay sum or pay course", "pt,0,1,inf,BGN,x,0")},
      {k2026 + "pt,0x1,1,1,BGN,x,0", msgRecieptDataError,
       failed("Add pay failed: Invalid value for pay numb", "pt,0x1,1,1,BGN,x,0")},
      {k2026 + "pt,2147483647,1,1,BGN,x,0", msgRecieptDataError,
       failed("Add pay failed: Invalid value for pay numb", "pt,2147483647,1,1,BGN,x,0")},
      {k2026 + "mod,1", msgRecieptDataError,
       failed("Add discount failed: Empty discount type", "mod,1")},
      {k2026 + "mod,1,abs,5", msgRecieptDataError,
       failed("Add discount failed: Invalid discount type", "mod,1,abs,5")},
      {k2026 + "mod,1,PRC,1e400", msgRecieptDataError,
       failed("Add discount failed: Invalid  discount value", "mod,1,PRC,1e400")},
  };
  // FailureOf also records a test failure for any text that parses.
  for (const auto& c : cases) {
    const ParseFailure f = FailureOf(c.text);
    EXPECT_EQ(f.userMsg, c.userMsg) << c.text;
    EXPECT_EQ(f.message, c.message) << c.text;
  }
}

// Percentages are kept as written; an amount off the subtotal is converted like the prices it
// reduces, so that a refund of a receipt in leva takes off the same value in euro.
TEST(LoadFromTextTest, DiscountTypesAndValues) {
  // PRC, st_prc and St_Abs give types 1, 2 and 3, matched without case.
  const std::string discounts =
      "plu,1,1,1,1,A\nmod,1,PRC,5\nmod,1,st_prc,-10.00\nmod,1,St_Abs,-2.50";
  for (const auto& [header, amount] :
       {std::pair{k2025, -1.28}, std::pair{k2026, -2.50}}) {  // 2.50 / 1.95583 = 1.278...
    const TReciept r = Parsed(header + discounts);
    const auto items = ItemsOf<TDiscountObject>(r);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->DiscType, 1);
    EXPECT_EQ(items[0]->DiscValue, 5.0);
    EXPECT_EQ(items[1]->DiscType, 2);
    EXPECT_EQ(items[1]->DiscValue, -10.0);
    EXPECT_EQ(items[2]->DiscType, 3);
    // Only type 3 is converted before the cut-over: -2.50 leva becomes -1.28 euro.
    EXPECT_EQ(items[2]->DiscValue, amount) << header;
  }
}

}  // namespace
