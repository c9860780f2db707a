#include <gtest/gtest.h>

#include <regex>

#include "RegisterStores.h"

using namespace refreg;

namespace {

bool IsLocalTimeText(const std::string& text) {
  static const std::regex format(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
  return std::regex_match(text, format);
}

std::vector<RefundAttempt> AllOf(RefundRegister& reg) {
  return reg.History(std::nullopt);
}

template <class Store>
using RegisterRecord = StoreTest<Store>;
TYPED_TEST_SUITE(RegisterRecord, BothStores, StoreNames);

}  // namespace

TYPED_TEST(RegisterRecord, EveryFieldRoundTripsByteForByteAndSurvivesAReopen) {
  std::string every;  // all 256 byte values, NUL included
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);

  RefundAttempt a;
  a.PrinterFmin = "\xC0\xC1\xC2";
  a.PrinterSerial = every;
  a.DeskId = "desk \xC4\xE5\xF1\xEA";
  a.ReceiptFmin = std::string("\x00\xFF", 2);
  a.ReceiptNo = INT32_MAX;
  a.UniqueSaleNo = "\xD3\xCD\xCF-0001";
  a.ReceiptDate = "";
  a.Reason = 'T';
  a.CreditNoteNo = INT64_MAX;
  a.Articles = "1:2.000;12:0.125";
  a.OsUser = "\xEA\xE0\xF1\xE8\xE5\xF0";
  a.ProgramVersion = "1.6.1.0";
  a.Host = "\x98\xA2";
  a.IsRepeat = true;
  a.Payout = "USD 1000 92000 920;\xC2\xC0\xCB 5 0 5";
  const RefundAttempt asBegun = a;

  {
    auto reg = this->store_.Open();
    const int64_t id = reg->Begin(a);
    EXPECT_EQ(a.Id, id);
    EXPECT_GT(id, 0);
    RefundAttempt begun = asBegun;
    begun.Id = id;
    begun.StartedAt = a.StartedAt;
    ASSERT_EQ(AllOf(*reg), std::vector<RefundAttempt>{begun});

    a.ArticlesTotalCents = INT64_MIN;
    a.PaidBackCents = INT64_MAX;
    a.OpenAllReceipt = INT32_MIN;
    a.OpenFiscReceipt = INT32_MAX;
    a.CloseAllReceipt = 17;
    a.CloseFiscReceipt = 18;
    a.PaymentsSent = 3;
    a.PaymentsComplete = true;
    a.ClientBlock = std::string(
        "\xCF\xC5\x1F\x1F"
        "123456789",
        13);
    a.DeskId = "0123456789abcdef0123456789abcdef";  // Update writes the desk as every field
    a.State = AttemptState::InDoubt;
    a.Note = "Printer answer lost \xC3\xF0\xE5\xF8\xEA\xE0";
    reg->Update(a);
    ASSERT_EQ(AllOf(*reg), std::vector<RefundAttempt>{a});
  }
  auto reopened = this->store_.Open();
  EXPECT_EQ(AllOf(*reopened), std::vector<RefundAttempt>{a});
}

TYPED_TEST(RegisterRecord, EndedAtIsSetAtTheEndAndKeptAfterIt) {
  auto reg = this->store_.Open();
  RefundAttempt a = SampleAttempt(5);
  a.State = AttemptState::Closed;  // Begin records a start whatever the caller held
  reg->Begin(a);
  EXPECT_EQ(a.State, AttemptState::Started);
  EXPECT_TRUE(IsLocalTimeText(a.StartedAt)) << a.StartedAt;
  EXPECT_EQ(a.EndedAt, "");

  for (AttemptState s : {AttemptState::Opened, AttemptState::Paid, AttemptState::InDoubt}) {
    a.State = s;
    reg->Update(a);
    EXPECT_EQ(AllOf(*reg).at(0).EndedAt, "") << StateName(s);
  }
  a.State = AttemptState::Closed;
  reg->Update(a);
  const RefundAttempt closed = AllOf(*reg).at(0);
  EXPECT_EQ(closed.State, AttemptState::Closed);
  EXPECT_TRUE(IsLocalTimeText(closed.EndedAt)) << closed.EndedAt;
  EXPECT_GE(closed.EndedAt, closed.StartedAt);

  // A later rewrite of the ended attempt (a note) keeps the moment it ended.
  a.Note = "drawer did not open";
  reg->Update(a);
  EXPECT_EQ(AllOf(*reg).at(0).EndedAt, closed.EndedAt);
  EXPECT_EQ(AllOf(*reg).at(0).Note, "drawer did not open");
}

TYPED_TEST(RegisterRecord, AnEndedAttemptNeverTakesAnotherState) {
  auto reg = this->store_.Open();
  int32_t receiptNo = 0;
  for (AttemptState end : {AttemptState::Closed, AttemptState::Cancelled, AttemptState::Failed}) {
    for (AttemptState next :
         {AttemptState::Started, AttemptState::InDoubt, AttemptState::Paid,
          end == AttemptState::Closed ? AttemptState::Failed : AttemptState::Closed}) {
      SCOPED_TRACE(std::string(StateName(end)) + " -> " + StateName(next));
      RefundAttempt a = SampleAttempt(++receiptNo);
      reg->Begin(a);
      a.State = end;
      reg->Update(a);
      const RefundAttempt ended = reg->History(receiptNo).at(0);

      RefundAttempt changed = a;
      changed.State = next;
      changed.Note = "should not be recorded";
      try {
        reg->Update(changed);
        ADD_FAILURE() << "the state changed";
      } catch (const RegisterError& e) {
        EXPECT_EQ(e.kind(), RegisterError::Kind::Write);
      }
      EXPECT_EQ(reg->History(receiptNo), std::vector<RefundAttempt>{ended});
    }
  }
}

TYPED_TEST(RegisterRecord, RefusedChangesLeaveNothingBehind) {
  auto reg = this->store_.Open();
  RefundAttempt noReceipt = SampleAttempt(0);
  RefundAttempt badReason = SampleAttempt(3);
  badReason.Reason = 'X';
  RefundAttempt badArticles = SampleAttempt(3);
  badArticles.Articles = "1:2.000;2:x";  // only digits, '.', ':' and ';'
  for (RefundAttempt* bad : {&noReceipt, &badReason, &badArticles}) {
    try {
      reg->Begin(*bad);
      ADD_FAILURE() << "recorded";
    } catch (const RegisterError& e) {
      EXPECT_EQ(e.kind(), RegisterError::Kind::Write) << e.what();
      EXPECT_NE(std::string(e.what()).find(this->store_.Location()), std::string::npos) << e.what();
    }
  }
  RefundAttempt missing = SampleAttempt(4);
  missing.Id = 77;
  try {
    reg->Update(missing);
    ADD_FAILURE() << "an update of no attempt passed";
  } catch (const RegisterError& e) {
    EXPECT_EQ(e.kind(), RegisterError::Kind::Write);
    EXPECT_NE(std::string(e.what()).find("77"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(AllOf(*reg).empty());

  // No transaction or lock is left over: the next refund records as usual.
  RefundAttempt good = SampleAttempt(3);
  reg->Begin(good);
  EXPECT_EQ(AllOf(*reg).size(), 1u);
}
