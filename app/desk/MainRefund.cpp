// TMainForm: the refund button, the operator's choice of articles in the preview and the refund
// register.
#include <optional>
#include <stdexcept>

#include "app/desk/ErrorReport.h"
#include "app/desk/MainUnit.h"
#include "app/desk/ViewAnswerer.h"
#include "base/CustomMessages.h"
#include "base/FileLogger.h"
#include "base/StrResUnit.h"
#include "base/UConstUnit.h"
#include "platform/Cp1251.h"
#include "printer/RS232DeviceUnit.h"
#include "receipt/RecieptUnit.h"
#include "refund/DeskRegister.h"
#include "refund/ReceiptSearch.h"
#include "refund/RefundArticles.h"
#include "refund/RefundHistory.h"
#include "refund/RefundLedger.h"
#include "refund/RefundOutcomeText.h"
#include "refund/RefundPlan.h"
#include "refund/RefundPreview.h"
#include "refund/StornoRun.h"
#include "refund/TextUtil.h"
#include "register/RefundAttempt.h"

namespace {

const std::string kQuantityBelowMinimum =
    platform::Cp("Количеството за сторниране трябва да е поне 0.001 от артикул No");

// Builds the log text of a choice as article:quantity pairs joined by commas; an empty choice logs
// as "none".
std::string ItemsText(const std::vector<TRefundItem>& items) {
  std::string text;
  for (const TRefundItem& item : items)
    text += (text.empty() ? "" : ",") + std::to_string(item.Article) + ":" +
            MilliText(item.QuantityMilli);
  return text.empty() ? "none" : text;
}

}  // namespace

bool TMainForm::ArticlesChosen(std::vector<TRefundItem> items) {
  // Without a searched receipt that has a plan there is nothing to choose from, so the choice is
  // refused without any message.
  if (!FReciept || !FSearched || !FSearched->Plan) return false;
  const std::string refusal = ChoiceRefusal(items);
  // A refused choice leaves FChosenItems as it was, so ShowChoice draws the earlier choice again.
  if (!refusal.empty()) {
    LogMessage("Articles chosen in the preview refused: " + ItemsText(items));
    FView.ShowError(msgError + "\r" + refusal);
    ShowChoice();  // the quantities shown go back to the choice before
    return false;
  }
  LogMessage("Articles chosen in the preview: " + ItemsText(items));
  // An empty vector is kept as a choice of nothing: ShowChoice plans zero of each article, and
  // DoStorno refuses to run it.
  FChosenItems = std::move(items);
  ShowChoice();
  return true;
}

std::vector<int64_t> TMainForm::LeftQuantities() const {
  std::vector<int64_t> left;
  // One entry per plan article, in plan order, so article N is at index N - 1; ChoiceRefusal
  // relies on this.
  if (FSearched && FSearched->Plan)
    for (const TPlanArticle& a : FSearched->Plan->Articles) left.push_back(a.RefundableMilli);
  return left;
}

std::string TMainForm::ChoiceRefusal(const std::vector<TRefundItem>& items) const {
  // 0 would take all that is left of the article: the window only ever means a quantity.
  for (const TRefundItem& item : items)
    if (item.QuantityMilli <= 0) return kQuantityBelowMinimum + " " + std::to_string(item.Article);
  // An empty choice is accepted here; DoStorno refuses it when the refund is asked for.
  if (items.empty()) return "";
  const TArticleQuantities left = LeftQuantities();
  const TArticleChoice choice = ChooseArticles(left, items);
  const std::string number = std::to_string(choice.Article);
  switch (choice.Result) {
    case TArticleChoice::Verdict::Ok:
      return "";
    case TArticleChoice::Verdict::NothingLeft:
      return msgAlreadyRefunded;
    case TArticleChoice::Verdict::UnknownArticle:
      return msgNoSuchArticle + " " + number;
    case TArticleChoice::Verdict::AboveRemaining:
      break;
  }
  // Only AboveRemaining reaches this line. For example, article 2 above its remainder shows
  // left[1] as what is left.
  return msgQuantityAboveLeft + " " + number + "\r" + msgLeftToRefund + ": " +
         MilliText(left[static_cast<std::size_t>(choice.Article - 1)]);
}

void TMainForm::ShowChoice() {
  const TSearchedRefunds& found = *FSearched;
  std::optional<TRefundPlan> chosen;
  // With no choice held, `chosen` stays empty, and SearchedPreview gets nullptr.
  if (found.Plan && FChosenItems) {
    const TArticleQuantities left = LeftQuantities();
    // A choice of nothing becomes zero of each article instead of going through ChooseArticles.
    const TArticleQuantities quantities = FChosenItems->empty()
                                              ? TArticleQuantities(left.size(), 0)
                                              : ChooseArticles(left, *FChosenItems).Quantities;
    chosen = PlanRefund(*FReciept, found.Plan->Earlier, quantities);
  }
  const TRefundPreview preview = SearchedPreview(*FReciept, found, chosen ? &*chosen : nullptr);
  // These two flags gate the refund button and RepeatRefundClick.
  FRefundAllowed = preview.RefundAllowed;
  FRepeatAllowed = preview.RepeatAllowed;
  FView.SetPreview(preview);
  FView.SetRefundEnabled(FRefundAllowed);
}

// Clears only the form's state, including the held choice; FSearchedNo and the view are left as
// they are, and callers reset the view themselves.
void TMainForm::ForgetReciept() {
  FReciept.reset();
  FSearched.reset();
  FChosenItems.reset();
  FRefundAllowed = false;
  FRepeatAllowed = false;
}

void TMainForm::OKbtnClick() {
  DoStorno();
}

refreg::RefundRegister& TMainForm::Register() {
  // The register is opened once, on first use. If opening throws, FRegister stays empty and the
  // next call tries again.
  if (FRegister) return *FRegister;
  TDeskRegister opened = OpenDeskRegister(FOptions.Demo);
  FRegister = std::move(opened.Store);
  // FDeskId is only set here, so anything that reads it calls Register() first, as the DeskId
  // lambda in DoStorno does.
  FDeskId = opened.DeskId;
  LogMessage("Refund register: " + FRegister->Describe());
  return *FRegister;
}

bool TMainForm::RefundHistory(std::optional<int32_t> recieptNo, std::string& text) {
  try {
    std::vector<refreg::RefundAttempt> attempts;
    refreg::RefundRegister& store = Register();
    // A throw from opening the register or from the history read ends in the catch below with
    // arFailed.
    RecordOrStop(store, [&] { attempts = store.History(recieptNo); });
    text = FormatRefundHistory(attempts);
    FLastResult = TActionResult::arDone;
    return true;
  } catch (const std::exception& e) {
    FLastResult = TActionResult::arFailed;
    ReportError(e, "Refund history failed: ", FView);
    return false;
  }
}

void TMainForm::DoStorno() {
  FLastResult = TActionResult::arDone;
  // No items would mean all that is left: a choice of nothing is never sent as that.
  if (FChosenItems && FChosenItems->empty()) {
    FLastResult = TActionResult::arFailed;
    FView.ShowError(msgError + "\r" + NothingChosenText());
    return;
  }
  TRefundContext context;
  // Store and DeskId are lambdas, so the register is opened only if the run asks for it.
  context.Store = [this]() -> refreg::RefundRegister& { return Register(); };
  context.DeskId = [this] {
    Register();
    return FDeskId;
  };
  // A repeat already confirmed in RepeatRefundClick is neither asked about again nor refused.
  context.AskRepeat = FOptions.AskRepeat && !FRepeatAsked;
  context.AllowRepeat = FOptions.AllowRepeat || FRepeatAsked;
  context.SearchedNo = FSearchedNo;
  context.Items = FChosenItems ? *FChosenItems : FOptions.RefundItems;
  TViewAnswerer answerer(FView);
  TStornoRun run(answerer, FPrinter.get(), FReciept.get(), std::move(context));
  try {
    run.Run();
    const auto closed = run.ClosedAttempt();
    // With a closed attempt, the message is built from that register record and the plan;
    // otherwise the run supplies its own text.
    FinishStorno(closed ? RefundSuccessText(*closed, run.Plan()) : run.SuccessText());
  } catch (const EStornoStopped&) {
    FLastResult = TActionResult::arStopped;
  } catch (const std::exception& e) {
    FLastResult = TActionResult::arFailed;
    ReportError(e, "Do strono failed: ", FView);
  } catch (...) {
    FLastResult = TActionResult::arFailed;
    ReportError(std::runtime_error("Unknown failure"), "Do strono failed: ", FView);
  }
  // A closed refund receipt is never offered for a second refund, even if a later step failed.
  if (run.Closed() && FReciept) {
    ForgetReciept();
    FView.SetMemoReciept(msgRecieptContents);
    FView.SetPreview(TRefundPreview{});
    FView.SetRefundEnabled(false);
  }
  // Runs on every path, including a stop or a failure, so the printer is never left connected.
  if (FPrinter && FPrinter->IsConnected()) FPrinter->Disconnect();
  FView.HideWait();
  FView.FocusRecieptNo();
}

// Closes the wait window before the message box, then drops the receipt and disables the refund.
void TMainForm::FinishStorno(const std::string& message) {
  FView.HideWait();
  FView.ShowInfo(message);
  ForgetReciept();
  FView.SetMemoReciept(msgRecieptContents);
  FView.SetPreview(TRefundPreview{});
  FView.SetRefundEnabled(false);
}
