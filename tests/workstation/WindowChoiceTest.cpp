// The operator's choice of articles in the window's preview, against the simulated device: the
// preview follows the ticks and quantities, the refund prints exactly that, and what is left is
// refunded by the next one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RefundFixture.h"
#include "base/StrResUnit.h"
#include "platform/Cp1251.h"
#include "refund/RefundPreview.h"

namespace {

using platform::Cp;

class WindowChoiceTest : public RefundFixture {
 protected:
  // The refund receipts the printer closed, in order.
  std::vector<std::string> Closed() const {
    std::vector<std::string> closed;
    for (const std::string& r : printer_->PaperRoll())
      if (r.find("FISCAL RECEIPT") != std::string::npos) closed.push_back(r);
    return closed;
  }
  static std::string TotalOf(const std::string& receipt) {
    const size_t at = receipt.find("\nTOTAL ");
    return at == std::string::npos ? ""
                                   : receipt.substr(at + 7, receipt.find('\n', at + 1) - at - 7);
  }
  // The figure of a preview text such as "Обща сума: 3.67 EUR".
  static std::string Figure(const std::string& text) {
    const size_t colon = text.find(": ");
    const size_t space = text.rfind(' ');
    return colon == std::string::npos ? "" : text.substr(colon + 2, space - colon - 2);
  }
  static int Cents(std::string figure) {
    figure.erase(std::remove(figure.begin(), figure.end(), '.'), figure.end());
    return std::stoi(figure);
  }
  // Left and chosen of every article shown, in thousandths.
  std::vector<std::pair<int64_t, int64_t>> LeftAndChosen() const {
    std::vector<std::pair<int64_t, int64_t>> rows;
    for (const TPreviewArticle& a : view_.preview.Articles)
      rows.push_back({a.LeftMilli, a.ChosenMilli});
    return rows;
  }
  // The refund button as the operator presses it, answering the reason with "Връщане".
  void PressRefund() {
    view_.errors.clear();
    view_.infos.clear();
    view_.choiceAnswers = {mrNo};
    form_->OKbtnClick();
  }
};

// Demo 1006: 2 x 2.50 less 10%, 3.00, 5% and 1.00 off the subtotal; 6.12 in all.
TEST_F(WindowChoiceTest, TheRefundPrintsWhatWasTickedAndTheNextTakesWhatIsLeft) {
  Start();
  Search("1006");
  ASSERT_EQ(view_.preview.Articles.size(), 2u);
  EXPECT_EQ(view_.preview.Articles[0].Number, 1);
  EXPECT_EQ(view_.preview.Articles[1].Text, Cp("Бисквити"));
  EXPECT_EQ(LeftAndChosen(),
            (std::vector<std::pair<int64_t, int64_t>>{{2000, 2000}, {1000, 1000}}));
  EXPECT_EQ(Figure(view_.preview.PayBack), "6.12");

  // Article 2 unticked, article 1 lowered to one of its two.
  ASSERT_TRUE(form_->ArticlesChosen({{1, 1000}}));
  EXPECT_TRUE(view_.refundEnabled);
  EXPECT_EQ(LeftAndChosen(), (std::vector<std::pair<int64_t, int64_t>>{{2000, 1000}, {1000, 0}}));
  ASSERT_FALSE(view_.preview.Lines.empty());
  EXPECT_EQ(view_.preview.Lines[0].Detail, "1.000 x 2.50");
  for (const TPreviewLine& line : view_.preview.Lines)
    EXPECT_EQ(line.Text.find(Cp("Бисквити")), std::string::npos);
  const std::string first = Figure(view_.preview.PayBack);
  EXPECT_EQ(Figure(view_.preview.Total), first);

  PressRefund();
  ExpectDone("1006");
  ASSERT_EQ(Closed().size(), 1u);
  EXPECT_EQ(TotalOf(Closed()[0]), first);
  EXPECT_NE(Closed()[0].find(Cp("Шоколад")), std::string::npos) << Closed()[0];
  EXPECT_EQ(Closed()[0].find(Cp("Бисквити")), std::string::npos) << Closed()[0];

  // Searched again: what is left, all of it chosen, and the preview says it was refunded in part.
  Search("1006");
  EXPECT_EQ(LeftAndChosen(),
            (std::vector<std::pair<int64_t, int64_t>>{{1000, 1000}, {1000, 1000}}));
  EXPECT_EQ(view_.preview.Notice.find(Cp("Касовата бележка вече е сторнирана частично\r")), 0u)
      << view_.preview.Notice;
  EXPECT_TRUE(view_.refundEnabled);
  // The discounts left go as amounts, and read as amounts, not as percentages.
  int discounts = 0;
  for (const TPreviewLine& line : view_.preview.Lines) {
    if (line.Detail.find(" x ") != std::string::npos) continue;
    ++discounts;
    EXPECT_EQ(line.Detail, line.Amount + " EUR") << line.Text;
  }
  EXPECT_EQ(discounts, 3);
  const TRefundPreview allLeft = view_.preview;
  // Unticked, it still says so; everything ticked again is the same as all that is left.
  ASSERT_TRUE(form_->ArticlesChosen({}));
  EXPECT_EQ(view_.preview.Notice, allLeft.Notice);
  ASSERT_TRUE(form_->ArticlesChosen({{2, 1000}, {1, 1000}}));
  EXPECT_EQ(view_.preview, allLeft);
  const std::string second = Figure(view_.preview.PayBack);
  PressRefund();
  ExpectDone("1006");
  EXPECT_TRUE(view_.defaultNoQuestions.empty());  // a part left is no repeat
  ASSERT_EQ(Closed().size(), 2u);
  EXPECT_EQ(TotalOf(Closed()[1]), second);
  EXPECT_EQ(Cents(first) + Cents(second), 612);

  // Nothing left: every article shows so and the preview names the refund.
  Search("1006");
  EXPECT_EQ(LeftAndChosen(), (std::vector<std::pair<int64_t, int64_t>>{{0, 0}, {0, 0}}));
  EXPECT_EQ(view_.preview.Notice.find(msgAlreadyRefunded + "\r"), 0u) << view_.preview.Notice;
}

TEST_F(WindowChoiceTest, AChoiceThatDoesNotFitIsRefusedAndTheChoiceBeforeStays) {
  Start();
  Search("1001");  // 2 x 1.25 and 1 x 2.40
  ASSERT_TRUE(form_->ArticlesChosen({{2, 1000}}));
  const TRefundPreview before = view_.preview;
  const struct {
    std::vector<TRefundItem> items;
    std::string message;
  } cases[] = {
      {{{1, 2001}}, msgQuantityAboveLeft + " 1\r" + msgLeftToRefund + ": 2.000"},
      {{{2, 500}, {1, 0}}, Cp("Количеството за сторниране трябва да е поне 0.001 от артикул No 1")},
      {{{3, 1000}}, msgNoSuchArticle + " 3"},
  };
  for (const auto& c : cases) {
    view_.errors.clear();
    EXPECT_FALSE(form_->ArticlesChosen(c.items));
    ASSERT_EQ(view_.errors.size(), 1u);
    EXPECT_EQ(view_.errors[0], msgError + "\r" + c.message);
    EXPECT_EQ(view_.preview, before);
    EXPECT_TRUE(view_.refundEnabled);
  }

  // Nothing ticked: nothing to print, no refund.
  ASSERT_TRUE(form_->ArticlesChosen({}));
  EXPECT_FALSE(view_.refundEnabled);
  EXPECT_EQ(view_.preview.Refusal, NothingChosenText());
  EXPECT_TRUE(view_.preview.Lines.empty());
  EXPECT_TRUE(view_.preview.PayBack.empty());
  const size_t commands = printer_->Commands().size();
  PressRefund();
  EXPECT_EQ(form_->LastResult(), TActionResult::arFailed);
  EXPECT_EQ(printer_->Commands().size(), commands);

  // A new search chooses everything still refundable again.
  ASSERT_TRUE(form_->ArticlesChosen({{1, 1000}}));
  Search("1001");
  EXPECT_EQ(LeftAndChosen(),
            (std::vector<std::pair<int64_t, int64_t>>{{2000, 2000}, {1000, 1000}}));
  EXPECT_EQ(Figure(view_.preview.PayBack), "4.90");
  EXPECT_TRUE(view_.refundEnabled);
}

}  // namespace
