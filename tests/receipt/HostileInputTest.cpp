/*
 * Feeds TReciept::LoadFromText malformed, extreme and random input. Each text must either parse
 * into a valid receipt with at least one PLU or be refused with an EUserMsgError carrying a
 * message. In both cases every double in the receipt must stay finite. Any other exception escapes
 * Survives and fails the test. Sample files in RECEIPT_FIXTURE_DIR are also parsed and their
 * fields checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ReceiptTestSupport.h"

namespace {

// Every double of the receipt is finite: hostile numbers never turn into inf or NaN.
void ExpectFinite(const TReciept& r) {
  if (r.Header) {
    EXPECT_TRUE(std::isfinite(r.Header->DateTime));
  }
  for (const auto* p : ItemsOf<TPluObject>(r)) {
    EXPECT_TRUE(std::isfinite(p->Price) && std::isfinite(p->Quant));
  }
  for (const auto* d : ItemsOf<TDiscountObject>(r)) EXPECT_TRUE(std::isfinite(d->DiscValue));
  for (const auto* p : ItemsOf<TPaymentObject>(r)) {
    EXPECT_TRUE(std::isfinite(p->PaySum) && std::isfinite(p->PayCourse));
  }
}

// Parses and returns whether it succeeded; a failure must be an EUserMsgError with a message.
bool Survives(TReciept& r, const std::string& text) {
  // Only EUserMsgError is caught. Finiteness is also checked after a failure, because the receipt
  // may already hold items read before the bad line.
  try {
    r.LoadFromText(text);
  } catch (const EUserMsgError& e) {
    EXPECT_FALSE(e.Message().empty());
    ExpectFinite(r);
    return false;
  }
  EXPECT_TRUE(r.IsValid() && r.HasPlu());
  ExpectFinite(r);
  return true;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A fiscal line dated 2025, shared as the header of the tests below.
const std::string kHeader = FiscalLine("2025-01-01T00:00");

TEST(HostileInputTest, HostileNumbersNeverBecomeInfinityOrNaN) {
  const std::string numbers[] = {
      "1e400",
      "-1e400",
      "nan",
      "-nan",
      "inf",
      "INF",
      "-0",
      "  12",
      "0x10",
      "1e308",
      "-1e308",
      "1e-400",
      std::string(400, '9'),
      std::string(300, '9'),
      "9223372036854775807.99",
      "0.000000000000000000001",
      "179769313486231570000000000000000000000000000000000000000000"
      "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
  };
  // Each number goes into every numeric field of a plu, a mod and a pt line. This is done under a
  // 2025 date and under 2026-01-01, which encodes to EuroCutOverDate. The leva fixture shows that
  // amounts dated before that are converted.
  for (const auto& n : numbers) {
    for (const std::string& date :
         {std::string("2025-01-01T00:00"), std::string("2026-01-01T00:00")}) {
      TReciept r;
      Survives(r, FiscalLine(date) + "plu,1," + n + "," + n + ",1,A\nmod,1,prc," + n + "\npt," + n +
                      "," + n + "," + n + ",BGN,x," + n);
    }
  }
}

TEST(HostileInputTest, RandomBytesOfTenMegabytesAreRejectedOrParsed) {
  // Fills 10 MiB with pseudo-random bytes, taking the top byte of each linear congruential state.
  // The fixed seed gives the same text on every run.
  std::string text(10 << 20, '\0');
  uint64_t state = 0x9e3779b97f4a7c15u;
  for (char& c : text) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    c = static_cast<char>(state >> 56);
  }
  TReciept r;
  Survives(r, text);
}

TEST(HostileInputTest, EveryByteInEveryFieldIsHandled) {
  // Each byte value from 0 to 255 goes into every field of a plu, cmt, mod, pt and vd line. It
  // also goes after the header, as a line of its own, and inside a PLU code. This way control
  // bytes, separators and high bytes all reach each part of the parser.
  for (int b = 0; b < 256; ++b) {
    const std::string c(1, static_cast<char>(b));
    const std::string text = kHeader + c + "\nplu," + c + "," + c + "1," + c + "2," + c + "," + c +
                             ";" + c + "\ncmt," + c + ";" + c + "\nmod,1," + c + "," + c + "\npt," +
                             c + "," + c + "," + c + "," + c + "," + c + "," + c + "\nvd," + c +
                             "\n" + c + "\nplu,1,1,1,1,A" + c + "B";
    TReciept r;
    Survives(r, text);
  }
}

TEST(HostileInputTest, NulBytesStayInsideTexts) {
  TReciept r;
  // A length of 20 includes the literal's own terminating NUL, so the text ends in two NULs. The
  // NUL between A and B stays in Numb, while the trailing ones do not.
  ASSERT_TRUE(Survives(r, kHeader + std::string("plu,1,1,1.00,1,A\0B\0", 20)));
  EXPECT_EQ(ItemsOf<TPluObject>(r).at(0)->Numb, std::string("A\0B", 3));
}

TEST(HostileInputTest, AOneMegabyteLineIsKept) {
  const std::string payload(1 << 20, 'x');
  TReciept r;
  // A 1 MiB comment, and a PLU whose code and name (split at ';') are 1 MiB each, must all come
  // back whole.
  ASSERT_TRUE(Survives(r, kHeader + "cmt," + payload + "\nplu,1,1,1,1," + payload + ";" + payload));
  EXPECT_EQ(ItemsOf<TLineObject>(r).at(0)->Line, payload);
  EXPECT_EQ(ItemsOf<TPluObject>(r).at(0)->Numb, payload);
  EXPECT_EQ(ItemsOf<TPluObject>(r).at(0)->Name, payload);
}

TEST(HostileInputTest, ManyVoidsOfEarlyLinesInALongText) {
  // 200,000 articles, then voids of the first 150,000 of them: a voided item is found without
  // walking the list, so this stays quick.
  std::string text = kHeader;
  for (int i = 0; i < 200000; ++i) text += "plu,1,1,1.00,1,A\n";
  for (int i = 1; i <= 150000; ++i) text += "vd," + std::to_string(i) + "\n";
  text += "vd,2147483646\n";
  TReciept r;
  // The full text ends in a void of an index no article has, and the error message quotes that
  // row.
  const ParseFailure f = FailureOf(text);
  EXPECT_EQ(f.message,
            "Process reciept failed: Add void. Index is not found in object list. "
            "RowData: vd,2147483646");
  // Without that last void the text loads: 150,000 of the 200,000 articles are voided, and the
  // first one left has Index 150001. So indexes count articles from 1.
  r.LoadFromText(text.substr(0, text.size() - std::string("vd,2147483646\n").size()));
  EXPECT_EQ(r.Items.size(), 50000u);
  EXPECT_EQ(r.Items.begin()->get()->Index, 150001);
}

TEST(FixtureTest, SampleReceiptsParseAsExpected) {
  const std::filesystem::path dir = RECEIPT_FIXTURE_DIR;
  TReciept leva;
  leva.LoadFromText(ReadFile(dir / "receipt_2025_leva.txt"));
  const auto plus = ItemsOf<TPluObject>(leva);
  ASSERT_EQ(plus.size(), 2u);
  EXPECT_EQ(plus[0]->Price, 1.79);  // 3.50 leva
  EXPECT_EQ(plus[1]->Name, "Hlyab");
  EXPECT_EQ(ItemsOf<TLineObject>(leva).at(1)->Line, "https://example.invalid/r/1045");
  const auto pays = ItemsOf<TPaymentObject>(leva);
  ASSERT_EQ(pays.size(), 2u);
  EXPECT_EQ(pays[0]->PaySum, 5.11);
  EXPECT_EQ(pays[1]->PaySum, 4.01);  // 10.23 - 6.22
  // 5.11 + 4.01 = 9.12, compared with a tolerance because the sum is a double.
  EXPECT_DOUBLE_EQ(leva.PaidTotal(), 9.12);

  TReciept invoice;
  invoice.LoadFromText(ReadFile(dir / "invoice_2026.txt"));
  EXPECT_EQ(invoice.Header->InvoiceNo, 315);
  EXPECT_EQ(invoice.Header->ClientData.Address, "bul. Vitosha 10");
  EXPECT_EQ(ItemsOf<TPluObject>(invoice).at(0)->Price, 120.0);
  EXPECT_EQ(ItemsOf<TPaymentObject>(invoice).at(0)->PayType, 7);

  TReciept annulled;
  annulled.LoadFromText(ReadFile(dir / "annulled_crlf.txt"));
  EXPECT_EQ(annulled.Header->RecieptType, "cancel");
  // A file with CRLF line ends parses like one with LF, and its article indexes are 1 and 3.
  EXPECT_EQ(IndexesOf(annulled), (std::vector<int32_t>{1, 3}));
}

// Every fixture, the inputs the fuzzer once tripped over included, is parsed or rejected cleanly.
TEST(FixtureTest, EveryFixtureIsParsedOrRejectedCleanly) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(RECEIPT_FIXTURE_DIR)) {
    TReciept r;
    Survives(r, ReadFile(entry.path()));
    ++count;
  }
  // Requiring at least three files stops an empty directory from passing without checking
  // anything.
  EXPECT_GE(count, 3);
}

}  // namespace
