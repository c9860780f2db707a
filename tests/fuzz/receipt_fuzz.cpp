// Feeds arbitrary bytes to the journal text parser and to the number reading and formatting
// beneath it. Any exception other than EUserMsgError, any crash, any non-finite amount and any
// broken receipt invariant is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/CustomMessages.h"
#include "platform/DecimalText.h"
#include "receipt/DecimalNumber.h"
#include "receipt/EuroConversion.h"
#include "receipt/RecieptUnit.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckReceipt(const TReciept& r) {
  Check(r.IsValid() && r.HasPlu());
  for (const auto& item : r.Items) {
    if (const auto* plu = dynamic_cast<const TPluObject*>(item.get())) {
      Check(std::isfinite(plu->Price) && std::isfinite(plu->Quant));
      platform::FormatFixed(plu->Price, 2);
    } else if (const auto* pay = dynamic_cast<const TPaymentObject*>(item.get())) {
      Check(std::isfinite(pay->PaySum) && std::isfinite(pay->PayCourse));
    } else if (const auto* disc = dynamic_cast<const TDiscountObject*>(item.get())) {
      Check(std::isfinite(disc->DiscValue) && disc->DiscType >= 1 && disc->DiscType <= 3);
    }
  }
  (void)r.PaidTotal();
}

void CheckNumber(const std::string& text) {
  const auto value = ParseDecimal(text);
  if (!value) return;
  Check(std::isfinite(value->ToDouble()));
  Check(std::isfinite(LevaToEuro(*value).ToDouble()));
  const std::string shown = platform::FormatFixed(value->ToDouble(), 2);
  Check(!shown.empty() && shown.find('.') != std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TReciept reciept;
  try {
    reciept.LoadFromText(text);
    CheckReceipt(reciept);
  } catch (const EUserMsgError& e) {
    Check(!e.Message().empty());
  }
  if (size <= 4096) CheckNumber(text);
  return 0;
}
