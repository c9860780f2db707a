#include "refund/RefundPlan.h"

#include <algorithm>
#include <optional>

#include "receipt/EuroConversion.h"
#include "refund/LetterMappings.h"
#include "refund/RefundPlanMoney.h"
#include "refund/RefundPlanPayments.h"
#include "refund/RefundPlanPortion.h"
#include "refund/RefundPlanRequests.h"
#include "refund/TextUtil.h"

namespace {

using namespace refund_money;

// Walks the receipt's items in journal order and keeps the printer's running sums, in euro and,
// for a receipt in leva, in leva as the receipt itself had them. With a portion it plans that
// part of the receipt only: the articles it takes, their own discounts, and the subtotal
// discounts as far as they fall on them; text lines and codes belong to the receipt as a whole
// and are left out. A part never pays back more than `most`: what is left of the refund of all
// of the receipt after the earlier parts.
class TPlanBuilder {
 public:
  TPlanBuilder(const TReciept& reciept, const TPortion* portion, std::optional<int64_t> most)
      : reciept_(reciept),
        portion_(portion != nullptr && portion->Partial() ? portion : nullptr),
        most_(most) {}

  TRefundPlan Build() {
    const TRecieptHeader& header = *reciept_.Header;
    plan_.InLeva = IsInLeva(header);
    plan_.LevaPerEuro = plan_.InLeva ? LevaPerEuroFixedRate : 0;
    plan_.OpenRequestBytes = OpenRequestOf(header).size();
    plan_.Partial = portion_ != nullptr;
    receiptLast_ = portion_ != nullptr && portion_->TakesLastOfReceipt();
    FindOwnDiscounts();
    for (const auto& item : reciept_.Items) Add(*item);
    SettleDeferred();
    Cap();
    if (header.InvoiceNo >= 1) AddClient(header.ClientData);
    plan_.TotalCents = total_.Euro;
    plan_.LevaTotalCents = total_.Leva;
    ArrangePayments(plan_, true);
    FindProblems(plan_);
    return std::move(plan_);
  }

 private:
  // Which articles have a discount of their own after them.
  void FindOwnDiscounts() {
    int32_t article = 0;
    for (const auto& item : reciept_.Items) {
      if (dynamic_cast<const TPluObject*>(item.get()) != nullptr) {
        ++article;
        ownDiscount_.push_back(false);
      } else if (const auto* d = dynamic_cast<const TDiscountObject*>(item.get());
                 d != nullptr && d->DiscType == 1 && article > 0) {
        ownDiscount_[static_cast<std::size_t>(article - 1)] = true;
      }
    }
  }

  void Add(const TBaseObject& item) {
    if (const auto* plu = dynamic_cast<const TPluObject*>(&item)) {
      AddSale(*plu);
    } else if (const auto* line = dynamic_cast<const TLineObject*>(&item)) {
      if (portion_ == nullptr) AddLine(*line);
    } else if (const auto* discount = dynamic_cast<const TDiscountObject*>(&item)) {
      AddDiscount(*discount);
    } else if (const auto* payment = dynamic_cast<const TPaymentObject*>(&item)) {
      SettleDeferred();
      Cap();
      AddPayment(*payment);
    }
  }

  void AddSale(const TPluObject& plu) {
    const auto k = static_cast<std::size_t>(article_++);
    const int64_t quantity = portion_ ? portion_->Quantities[k] : MilliOf(plu.Quant).value_or(0);
    inRefund_ = portion_ == nullptr || quantity > 0;
    if (!inRefund_) return;
    TPlanStep step = StepOf(TPlanStepKind::Sale, plu);
    step.Article = article_;
    step.Sale = {plu.Numb,        plu.Name,
                 plu.TaxGrp,      TaxGroupLetter(plu.TaxGrp),
                 plu.Price,       portion_ ? static_cast<double>(quantity) / 1000 : plu.Quant,
                 plu.JournalPrice};
    step.AmountCents = ArticleValue(CentsOf(plu.Price).value_or(0), quantity).value_or(0);
    if (plan_.InLeva) {
      step.LevaAmountCents =
          ArticleValue(CentsOf(plu.JournalPrice).value_or(0), quantity).value_or(0);
      ++plan_.ToleranceCents;  // its price was converted
    }
    lastSale_ = {step.AmountCents, step.LevaAmountCents};
    sold_ = true;
    lastOfArticle_ = portion_ != nullptr && portion_->TakesLastOf(k);
    residue_ = {};
    if (lastOfArticle_) residue_ = portion_->WholeSales[k] - portion_->SalesGiven[k] - lastSale_;
    Push(std::move(step));
    // Parts of a quantity, each rounded to the cent, can come to a cent more or less than all of
    // it: the article's own discount takes that up, or without one an amount on the article.
    if (lastOfArticle_ && !ownDiscount_[k] && (residue_.Euro != 0 || residue_.Leva != 0)) {
      TPlanDiscount rest{1, 0, 0, true};
      PushAmount(TPlanStepKind::DiscountLastPlu, plu.Index, rest, residue_);
      residue_ = {};
    }
  }

  void AddLine(const TLineObject& line) {
    const std::string command = LowerAscii(TrimText(line.Command));
    TPlanStep step = StepOf(TPlanStepKind::Text, line);
    step.Line = {line.Line, line.Command, 0, 0};
    if (command == "dbwidth" || command == "dbstrike" || command == "bold") {
      step.Kind = TPlanStepKind::StyledText;
      step.Line.Style = command == "dbwidth" ? 2 : command == "dbstrike" ? 1 : 3;
    } else if (command == "barcode" || command == "qrcode") {
      step.Kind = TPlanStepKind::Barcode;
      step.Line.BarcodeType = command == "qrcode" ? 6 : 4;
    } else if (!command.empty()) {
      return;  // a line the printer has no command for is not sent
    }
    Push(std::move(step));
  }

  void AddDiscount(const TDiscountObject& discount) {
    if (portion_ != nullptr) return AddPartDiscount(discount);
    TPlanStep step = StepOf(TPlanStepKind::DiscountLastPlu, discount);
    step.Discount = {discount.DiscType, discount.DiscValue, discount.JournalValue};
    const int64_t value = CentsOf(discount.DiscValue).value_or(0);
    switch (discount.DiscType) {
      case 1:
        step.AmountCents = PercentOf(lastSale_.Euro, value).value_or(0);
        step.LevaAmountCents = PercentOf(lastSale_.Leva, value).value_or(0);
        ++plan_.ToleranceCents;
        break;
      case 2:
        step.Kind = TPlanStepKind::SubtotalPercent;
        step.AmountCents = PercentOf(total_.Euro, value).value_or(0);
        step.LevaAmountCents = PercentOf(total_.Leva, value).value_or(0);
        ++plan_.ToleranceCents;
        break;
      case 3:
        step.Kind = TPlanStepKind::SubtotalAmount;
        step.AmountCents = value;
        step.LevaAmountCents = CentsOf(discount.JournalValue).value_or(0);
        if (plan_.InLeva) ++plan_.ToleranceCents;
        break;
      default:
        return;  // no discount the printer knows
    }
    if (!plan_.InLeva) step.LevaAmountCents = 0;
    Push(std::move(step));
  }

  // A discount as it falls on part of the receipt.
  void AddPartDiscount(const TDiscountObject& discount) {
    const int32_t at = discount.Index;
    const TTwo whole = TPortion::Of(portion_->WholeDiscounts, at);
    const TTwo given = TPortion::Of(portion_->DiscountsGiven, at);
    TPlanDiscount sent{discount.DiscType, discount.DiscValue, discount.JournalValue};
    switch (discount.DiscType) {
      case 1: {
        if (!inRefund_) return;  // its article is not refunded now
        if (lastOfArticle_) {
          PushAmount(TPlanStepKind::DiscountLastPlu, at, Absolute(sent), whole - given + residue_);
          residue_ = {};
          return;
        }
        const auto k = static_cast<std::size_t>(article_ - 1);
        const TTwo upTo = portion_->SalesGiven[k] + lastSale_;
        const TTwo share = ShareOfDiscount(whole, portion_->WholeSales[k], upTo, given);
        return PushAmount(TPlanStepKind::DiscountLastPlu, at, Absolute(sent), share);
      }
      case 2:
      case 3: {
        if (!sold_) {
          // Nothing refunded now lies under it; what is left of it goes after the articles.
          if (receiptLast_) deferred_.push_back({at, whole - given});
          return;
        }
        if (receiptLast_)
          return PushAmount(TPlanStepKind::SubtotalAmount, at, Absolute(sent), whole - given);
        const TTwo upTo = TPortion::Of(portion_->BaseGiven, at) + articles_;
        const TTwo share =
            ShareOfDiscount(whole, TPortion::Of(portion_->WholeBase, at), upTo, given);
        return PushAmount(TPlanStepKind::SubtotalAmount, at, Absolute(sent), share);
      }
      default:
        return;
    }
  }

  static TPlanDiscount Absolute(TPlanDiscount discount) {
    discount.Absolute = true;
    if (discount.DiscType != 1) discount.DiscType = 3;
    return discount;
  }

  // An amount in euro, and its leva figure. Nothing is sent for no amount in euro; the leva
  // figure of a rest (nothing comes after it) still counts in the leva total, so that the parts'
  // leva totals add up as well.
  void PushAmount(TPlanStepKind kind, int32_t at, TPlanDiscount discount, const TTwo& amount) {
    if (amount.Euro == 0) {
      if (plan_.InLeva) total_.Leva += amount.Leva;
      return;
    }
    discount.Value = static_cast<double>(amount.Euro) / 100;
    discount.JournalValue = static_cast<double>(amount.Leva) / 100;
    TPlanStep step;
    step.Kind = kind;
    step.ItemIndex = at;
    step.Discount = discount;
    step.AmountCents = amount.Euro;
    step.LevaAmountCents = plan_.InLeva ? amount.Leva : 0;
    Push(std::move(step));
  }

  // A part that would pay back more than is left of the whole refund pays only that: an amount
  // off its subtotal takes the difference. Planned parts add up exactly and never come here;
  // earlier parts that paid more than planned (printed on a printer that rounded their
  // percentages otherwise) do, and the whole receipt is still never paid back beyond its total.
  void Cap() {
    if (portion_ == nullptr || !most_ || capped_ || total_.Euro <= *most_) return;
    capped_ = true;
    const int64_t euro = *most_ - total_.Euro;
    const int64_t leva =
        plan_.InLeva ? AtRate(euro, MicroOf(plan_.LevaPerEuro).value_or(0)).value_or(0) : 0;
    PushAmount(TPlanStepKind::SubtotalAmount, -1, {3, 0, 0, true}, {euro, leva});
    if (plan_.InLeva) ++plan_.ToleranceCents;  // its leva figure was converted
  }

  void SettleDeferred() {
    for (const auto& [at, rest] : deferred_)
      PushAmount(TPlanStepKind::SubtotalAmount, at, {3, 0, 0, true}, rest);
    deferred_.clear();
  }

  void AddPayment(const TPaymentObject& payment) {
    TPlanStep step = StepOf(TPlanStepKind::Payment, payment);
    TPlanPayment& p = step.Payment;
    p.PayType = payment.PayType;
    p.Letter = PayTypeLetter(1);  // every payment of a refund is paid back in cash
    p.PaySum = payment.PaySum;
    p.PayCourse = payment.PayCourse;
    p.CurrAbr = payment.CurrAbr;
    p.JournalSum = payment.JournalSum;
    p.JournalChange = payment.JournalChange;
    p.JournalCourse = payment.JournalCourse;
    Push(std::move(step));
  }

  void AddClient(const TClientData& client) {
    SettleDeferred();
    TPlanStep step;
    step.Kind = TPlanStepKind::ClientData;
    step.Client = client;
    Push(std::move(step));
  }

  static TPlanStep StepOf(TPlanStepKind kind, const TBaseObject& item) {
    TPlanStep step;
    step.Kind = kind;
    step.ItemIndex = item.Index;
    return step;
  }

  void Push(TPlanStep step) {
    const TTwo amount{step.AmountCents, step.LevaAmountCents};
    total_ += amount;
    // An article's value and its own discounts: what an amount off the subtotal is shared by.
    if (step.Kind == TPlanStepKind::Sale || step.Kind == TPlanStepKind::DiscountLastPlu)
      articles_ += amount;
    step.TotalCents = total_.Euro;
    step.LevaTotalCents = total_.Leva;
    step.Request = RequestOf(step);
    plan_.Steps.push_back(std::move(step));
  }

  const TReciept& reciept_;
  const TPortion* portion_;  // null: all of the receipt
  std::optional<int64_t> most_;
  bool capped_ = false;
  TRefundPlan plan_;
  TTwo total_, articles_, lastSale_;
  int32_t article_ = 0;    // articles met so far
  bool inRefund_ = false;  // the article met last is refunded now
  bool sold_ = false;      // an article was refunded before this point
  bool lastOfArticle_ = false;
  bool receiptLast_ = false;
  TTwo residue_;  // the last article's rounding rest, for its own discount
  std::vector<bool> ownDiscount_;
  std::vector<std::pair<int32_t, TTwo>> deferred_;
};

TRefundPlan Build(const TReciept& reciept, const TPortion* portion,
                  std::optional<int64_t> most = std::nullopt) {
  return TPlanBuilder(reciept, portion, most).Build();
}

void ListArticles(TRefundPlan& plan, const std::vector<TReceiptArticle>& articles,
                  const TArticleQuantities& remaining, const TArticleQuantities& quantities) {
  for (std::size_t k = 0; k < articles.size(); ++k) {
    const TReceiptArticle& a = articles[k];
    plan.Articles.push_back(
        {a.Number, a.ItemIndex, a.Numb, a.Name, a.SoldMilli, remaining[k], quantities[k]});
  }
}

}  // namespace

TRefundPlan PlanRefund(const TReciept& reciept) {
  if (!reciept.Header) return {};
  TRefundPlan plan = Build(reciept, nullptr);
  const auto articles = ReceiptArticles(reciept);
  const TArticleQuantities sold = SoldQuantities(articles);
  ListArticles(plan, articles, sold, sold);
  return plan;
}

TRefundPlan PlanRefund(const TReciept& reciept, const TEarlierRefunds& earlier,
                       const TArticleQuantities& quantities) {
  if (!reciept.Header) return {};
  const auto articles = ReceiptArticles(reciept);
  const TArticleQuantities sold = SoldQuantities(articles);
  const TArticleQuantities remaining = Remaining(sold, earlier);
  TArticleQuantities taken(sold.size(), 0);
  for (std::size_t k = 0; k < sold.size() && k < quantities.size(); ++k)
    taken[k] = std::min(std::max<int64_t>(quantities[k], 0), remaining[k]);
  TRefundPlan plan;
  if (!NothingIn(taken)) {
    // Each earlier refund is planned again in its turn: what it gave decides what is left. What
    // it paid back is the register's figure where there is one, else its plan's.
    const TRefundPlan whole = Build(reciept, nullptr);
    TPortion portion = StartPortion(whole, sold);
    int64_t left = whole.TotalCents;
    for (std::size_t i = 0; i < earlier.Refunds.size(); ++i) {
      TEarlierRefunds before{{}, portion.Taken, {}};
      CountRefund(before, sold, earlier.Refunds[i], false);
      portion.Quantities = before.Refunds.back();
      const TRefundPlan part = Build(reciept, &portion, left);
      portion.Count(part);
      const auto paid = i < earlier.PaidBackCents.size() ? earlier.PaidBackCents[i] : std::nullopt;
      left -= paid.value_or(part.TotalCents);
    }
    portion.Quantities = taken;
    plan = Build(reciept, &portion, left);
  } else {
    plan.Partial = true;
    plan.InLeva = IsInLeva(*reciept.Header);
    plan.LevaPerEuro = plan.InLeva ? LevaPerEuroFixedRate : 0;
  }
  plan.Earlier = earlier;
  ListArticles(plan, articles, remaining, taken);
  return plan;
}

TRefundPlan PlanRefund(const TReciept& reciept, const TEarlierRefunds& earlier) {
  const TArticleQuantities sold = SoldQuantities(ReceiptArticles(reciept));
  return PlanRefund(reciept, earlier, Remaining(sold, earlier));
}

TArticleQuantities PlannedQuantities(const TRefundPlan& plan) {
  TArticleQuantities quantities;
  for (const TPlanArticle& a : plan.Articles) quantities.push_back(a.RefundMilli);
  return quantities;
}

void CompletePlan(TRefundPlan& plan, int32_t currencyMode, int64_t creditNoteNo) {
  plan.Completed = true;
  plan.CurrencyMode = currencyMode;
  plan.CreditNoteNo = creditNoteNo;
  if (plan.Steps.empty()) return;
  ArrangePayments(plan, currencyMode > 0);
  FindProblems(plan);
}
