#include "refund/RefundPlanPayments.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "refund/RefundPlanMoney.h"
#include "refund/RefundPlanRequests.h"

namespace {

using namespace refund_money;

bool GoesInCurrency(const TPlanPayment& p, bool printerTakesCurrency) {
  const double course = p.PayCourse;
  return printerTakesCurrency && std::fabs(course - 1) > 1e-6 && std::fabs(course) > 1e-6 &&
         (!p.CurrAbr.empty() || course < 0);
}

bool IsPayment(const TPlanStep& step) {
  return step.Kind == TPlanStepKind::Payment;
}

// Where the payment that settles the rest goes: after the receipt's last payment; without any,
// before the customer block, or at the end.
std::size_t RestPosition(const std::vector<TPlanStep>& steps) {
  for (std::size_t i = steps.size(); i-- > 0;)
    if (IsPayment(steps[i])) return i + 1;
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (steps[i].Kind == TPlanStepKind::ClientData) return i;
  return steps.size();
}

TPlanStep RestInCash() {
  TPlanStep step;
  step.Kind = TPlanStepKind::Payment;
  step.Payment.Added = true;
  step.Payment.PayCourse = 1;
  return step;
}

// The most of a currency (in hundredths) that the printer, converting at `rateMicro` and rounding
// to the cent, counts as no more than `due`: x * rate rounds to at most due exactly while
// x * rate < (due + 1/2) * 10^6.
int64_t MostAtRate(int64_t due, int64_t rateMicro) {
  const __int128 most = (static_cast<__int128>(due) * 1000000 + 499999) / rateMicro;
  return static_cast<int64_t>(std::min<__int128>(most, kMaxUnits));
}

// What a payment sends and what it pays of `due`, never more than that where the plan can tell.
void PlanPayment(TPlanPayment& p, int64_t due) {
  const int64_t sum = std::max<int64_t>(CentsOf(p.PaySum).value_or(0), 0);
  const auto rate = MicroOf(p.PayCourse);
  if (p.FinalCash || !p.InCurrency) {
    p.SentCents = p.PaidCents = p.FinalCash ? due : std::min(sum, due);
  } else if (p.PayCourse > 0 && rate && *rate > 0) {
    p.SentCents = std::min(sum, MostAtRate(due, *rate));
    p.PaidCents = AtRate(p.SentCents, *rate).value_or(0);
  } else {
    // At the printer's own rate ("L"): what it counts is not known here.
    p.SentCents = p.PaidCents = sum;
  }
}

// What each payment pays of the total, and its request. No payment pays more than is still due:
// what the earlier ones left, or nothing (it is left out). The running totals of the payments
// follow their places.
void PlanAmounts(TRefundPlan& plan) {
  int64_t total = 0;
  int64_t levaTotal = 0;
  int64_t paid = 0;
  for (TPlanStep& step : plan.Steps) {
    if (!IsPayment(step)) {
      total = step.TotalCents;
      levaTotal = step.LevaTotalCents;
      continue;
    }
    step.TotalCents = total;
    step.LevaTotalCents = levaTotal;
    PlanPayment(step.Payment, std::max<int64_t>(0, total - paid));
    paid += step.Payment.PaidCents;
    step.Request = RequestOf(step);
  }
  plan.PaidBackCents = paid;
}

}  // namespace

void ArrangePayments(TRefundPlan& plan, bool printerTakesCurrency) {
  auto& steps = plan.Steps;
  steps.erase(std::remove_if(steps.begin(), steps.end(),
                             [](const TPlanStep& s) { return IsPayment(s) && s.Payment.Added; }),
              steps.end());
  std::optional<std::size_t> lastOwn;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (!IsPayment(steps[i])) continue;
    TPlanPayment& p = steps[i].Payment;
    p.InCurrency = GoesInCurrency(p, printerTakesCurrency);
    p.FinalCash = false;
    if (!p.InCurrency) lastOwn = i;
  }
  // The payment that settles the rest goes after every other, so that no payment in a currency
  // comes after the total is paid.
  const std::size_t end = RestPosition(steps);
  if (!lastOwn) {
    steps.insert(steps.begin() + static_cast<long>(end), RestInCash());
  } else {
    std::rotate(steps.begin() + static_cast<long>(*lastOwn),
                steps.begin() + static_cast<long>(*lastOwn) + 1,
                steps.begin() + static_cast<long>(end));
  }
  steps[end - (lastOwn ? 1 : 0)].Payment.FinalCash = true;
  PlanAmounts(plan);
}
