/*
 * Tests TReciept's item list without the text parser. The fixture gives the receipt an empty
 * header. Before each record it sets CurrentLine, so the new item takes that line as its Index. It
 * then routes the record by prefix to AddPayment, AddComment or AddPlu. The checks cover the paid
 * total, voids by line number, the validity rules and the need for a header before priced items.
 */
#include <gtest/gtest.h>

#include "ReceiptTestSupport.h"

namespace {

// A receipt with a header and items made from the given lines, as the parser would place them.
class RecieptModelTest : public ::testing::Test {
 protected:
  // Most adders need the header for its currency date; tests that want none reset it themselves.
  void SetUp() override { reciept.Header = std::make_unique<TRecieptHeader>(); }
  void AddAt(int32_t line, const std::string& record) {
    // The item added next keeps this value as its Index, and that Index is what a "vd" record
    // names.
    reciept.CurrentLine = line;
    if (record.rfind("pt", 0) == 0) {
      reciept.AddPayment(record);
    } else if (record.rfind("cmt", 0) == 0) {
      reciept.AddComment(record);
    } else {
      reciept.AddPlu(record);
    }
  }
  // AddVoid reports bad input as EAbort; its message is returned so each case compares text, and
  // "no failure" marks a void that went through.
  std::string VoidFailure(const std::string& record) {
    try {
      reciept.AddVoid(record);
    } catch (const EAbort& e) {
      return e.Message();
    }
    return "no failure";
  }
  TReciept reciept;
};

// Each payment adds sum times course: 7.50 × 1.00000 + 10.00 × 1.95583 = 7.5 + 19.5583, while the
// plu adds nothing.
TEST_F(RecieptModelTest, PaidTotalSumsCourseTimesAmount) {
  reciept.Header->DateTime = EuroCutOverDate;
  AddAt(1, "plu,1,1.000,10.00,1,A");
  EXPECT_EQ(reciept.PaidTotal(), 0.0);
  AddAt(2, "pt,0,7.50,1.00000,BGN,x,0");
  AddAt(3, "pt,5,10.00,1.95583,EUR,x,0");
  EXPECT_DOUBLE_EQ(reciept.PaidTotal(), 7.5 + 19.5583);
}

TEST_F(RecieptModelTest, VoidRemovesTheItemOfThatLineAndKeepsTheOthersNumbers) {
  AddAt(1, "plu,1,1,1.00,1,A");
  AddAt(3, "plu,1,1,2.00,1,B");
  AddAt(4, "cmt,Hello");
  reciept.AddVoid("vd,3");
  EXPECT_EQ(IndexesOf(reciept), (std::vector<int32_t>{1, 4}));
  // A line already voided, a line that never held an item and a large but valid number all give
  // the not-found message.
  EXPECT_EQ(VoidFailure("vd,3"), "Add void. Index is not found in object list.");
  EXPECT_EQ(VoidFailure("vd,2"), "Add void. Index is not found in object list.");
  EXPECT_EQ(VoidFailure("vd,2147483646"), "Add void. Index is not found in object list.");
  // Zero, a negative, text, a missing field, the int32 maximum, an overflowing number and a
  // decimal are all refused as invalid, and the list stays {1, 4}.
  for (const char* invalid :
       {"vd,0", "vd,-1", "vd,x", "vd", "vd,2147483647", "vd,99999999999", "vd,1.0"}) {
    EXPECT_EQ(VoidFailure(invalid), "Add void. Index is invalid  ") << invalid;
  }
  EXPECT_EQ(IndexesOf(reciept), (std::vector<int32_t>{1, 4}));
}

TEST_F(RecieptModelTest, VoidOfADoubledLineTakesTheEarlierItemFirst) {
  AddAt(2, "plu,1,1,1.00,1,First");
  AddAt(2, "plu,1,1,2.00,1,Second");
  reciept.AddVoid("vd,2");
  ASSERT_EQ(ItemsOf<TPluObject>(reciept).size(), 1u);
  EXPECT_EQ(ItemsOf<TPluObject>(reciept)[0]->Numb, "Second");
}

// A comment alone makes the receipt valid while HasPlu stays false; voiding both items, or
// dropping the header, makes it invalid again.
TEST_F(RecieptModelTest, ValidityNeedsAHeaderAndAnItem) {
  EXPECT_FALSE(reciept.IsValid());
  AddAt(1, "cmt,Hello");
  EXPECT_TRUE(reciept.IsValid());
  EXPECT_FALSE(reciept.HasPlu());
  AddAt(2, "plu,1,1,1.00,1,A");
  EXPECT_TRUE(reciept.HasPlu());
  reciept.AddVoid("vd,1");
  reciept.AddVoid("vd,2");
  EXPECT_FALSE(reciept.IsValid());
  AddAt(3, "plu,1,1,1.00,1,A");
  reciept.Header.reset();
  EXPECT_FALSE(reciept.IsValid());
}

// The plu fails with the header message and nothing is added to Items.
TEST_F(RecieptModelTest, ItemsNeedingTheCurrencyDateFailWithoutHeader) {
  reciept.Header.reset();
  try {
    AddAt(1, "plu,1,1,1.00,1,A");
    FAIL();
  } catch (const EAbort& e) {
    EXPECT_EQ(e.Message(), "Add plu failed: No reciept header before the \"plu\" record");
  }
  EXPECT_TRUE(reciept.Items.empty());
}

}  // namespace
