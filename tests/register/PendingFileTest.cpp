#include <gtest/gtest.h>

#include "RegisterTestSupport.h"
#include "common/TempDir.h"
#include "register/AttemptText.h"
#include "register/PendingFile.h"
#include "register/RefundRegister.h"

using namespace refreg;

namespace {

RefundAttempt EveryByte() {
  std::string every;  // all 256 byte values, NUL, line breaks and spaces included
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  RefundAttempt a = SampleAttempt(7);
  a.ReceiptNo = INT32_MAX;
  a.Id = INT64_MAX;
  a.StartedAt = "2026-01-15 10:20:30";
  a.EndedAt = "2026-01-15 10:21:00";
  a.PrinterSerial = every;
  a.DeskId = "%d e\xC4";
  a.ReceiptFmin = std::string("\x00\xFF", 2);
  a.UniqueSaleNo = "%41 %";
  a.ReceiptDate = "";
  a.Reason = '\0';
  a.CreditNoteNo = INT64_MIN;
  a.ArticlesTotalCents = -1;
  a.Articles = "1:2.000;3:0.001";
  a.OpenAllReceipt = INT32_MIN;
  a.PaymentsSent = 3;
  a.PaymentsComplete = true;
  a.ClientBlock = std::string("\xCF\xC5\x1F\x1F\n\r", 6);
  a.IsRepeat = true;
  a.State = AttemptState::InDoubt;
  a.Note = " #00000000";
  a.Payout = "USD 1000 92000 920;EUR 50 0 50";
  return a;
}

}  // namespace

TEST(PendingText, EveryFieldSurvivesTheLineByteForByteAndAnyDamageIsSeen) {
  const RefundAttempt a = EveryByte();
  const std::string line = AttemptLine(a);
  EXPECT_EQ(line.find_first_of(std::string("\n\r\0", 3)), std::string::npos);
  ASSERT_EQ(ParseAttemptLine(line), a);

  // Each single changed, missing or added byte is refused rather than read as another attempt.
  for (size_t i = 0; i < line.size(); ++i) {
    std::string changed = line;
    changed[i] = changed[i] == '1' ? '2' : '1';
    EXPECT_FALSE(ParseAttemptLine(changed)) << i;
    EXPECT_FALSE(ParseAttemptLine(line.substr(0, i))) << i;
  }
  EXPECT_FALSE(ParseAttemptLine(line + " "));
  EXPECT_FALSE(ParseAttemptLine(""));
}

TEST(PendingText, ALineKeptBeforeDesksHadAnIdentityIsReadWithoutADesk) {
  // Written by the program of before: tag A1, no desk field after the printer's serial.
  const std::string line =
      "A1 12 2026-01-15%2010:20:30  50123456 DT000001 02000001 7 DT000001-0001-1000007 "
      "2026-01-15%2010:20:30 R 0 500 250  4 2 0 0 1 0  %CA%E0%F1%E8%E5%F0 1.6.1.0 till-1 0 paid  "
      "#2ddde832";
  const auto a = ParseAttemptLine(line);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->Id, 12);
  EXPECT_EQ(a->PrinterSerial, "DT000001");
  EXPECT_EQ(a->DeskId, "");
  EXPECT_EQ(a->ReceiptFmin, "02000001");
  EXPECT_EQ(a->PaidBackCents, 250);
  EXPECT_EQ(a->State, AttemptState::Paid);
  // Kept again, it is written in today's form and reads back the same.
  EXPECT_EQ(ParseAttemptLine(AttemptLine(*a)), a);
}

TEST(PendingText, ALineKeptBeforePayoutsWereKeptIsReadWithoutOne) {
  // Written by the program of before: tag A2, no payout field after the note.
  const std::string line =
      "A2 12 2026-01-15%2010:20:30  50123456 DT000001 desk-1 req-1 02000001 7 "
      "DT000001-0001-1000007 2026-01-15%2010:20:30 R 0 500 250  4 2 0 0 1 0  %CA%E0%F1%E8%E5%F0 "
      "1.6.1.0 till-1 0 paid  #1ac96682";
  const auto a = ParseAttemptLine(line);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->DeskId, "desk-1");
  EXPECT_EQ(a->RequestId, "req-1");
  EXPECT_EQ(a->PaidBackCents, 250);
  EXPECT_EQ(a->Payout, "");
  EXPECT_EQ(a->State, AttemptState::Paid);
  EXPECT_EQ(ParseAttemptLine(AttemptLine(*a)), a);
}

TEST(PendingText, TheFileKeepsItsUpdatesInOrderAndDropsOnlyACutOffLastLine) {
  TempDir dir;
  const PendingFile file(dir.File("pending"));
  EXPECT_TRUE(file.Load().empty());
  RefundAttempt first = EveryByte(), second = SampleAttempt(2);
  second.State = AttemptState::Closed;
  file.Append(first);
  file.Append(second);
  EXPECT_EQ(file.Load(), (std::vector<RefundAttempt>{first, second}));

  // A crash in the middle of an append: the whole lines count, the piece is dropped.
  const std::string whole = ReadFile(file.Path());
  WriteFile(file.Path(), whole + AttemptLine(first).substr(0, 40));
  EXPECT_EQ(file.Load(), (std::vector<RefundAttempt>{first, second}));
  EXPECT_EQ(ReadFile(file.Path()), whole);
  // A last line that is whole but lacks its line break was written: it counts.
  WriteFile(file.Path(), whole + AttemptLine(first));
  EXPECT_EQ(file.Load(), (std::vector<RefundAttempt>{first, second, first}));
  EXPECT_EQ(ReadFile(file.Path()), whole + AttemptLine(first) + "\n");

  file.Replace({second});
  EXPECT_EQ(file.Load(), (std::vector<RefundAttempt>{second}));
  file.Replace({});
  EXPECT_FALSE(std::filesystem::exists(file.Path()));
  EXPECT_TRUE(file.Load().empty());
}

TEST(PendingText, AFileThatCannotBeWrittenIsAWriteError) {
  TempDir dir;
  const PendingFile file(dir.File("missing/pending"));
  try {
    file.Append(SampleAttempt(1));
    ADD_FAILURE() << "appended";
  } catch (const RegisterError& e) {
    EXPECT_EQ(e.kind(), RegisterError::Kind::Write);
    EXPECT_NE(std::string(e.what()).find(file.Path()), std::string::npos) << e.what();
  }
}
