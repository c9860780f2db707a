// The refund service's request decoder on any body.
//
// Findings: a crash; and for a body that decodes, a canonical form that does not decode to the
// same request and the same canonical form again (the same request must always hash the same, or
// a retry would count as another request).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "app/service/RequestCodec.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  const auto decoded = DecodeRefundRequest(body);
  const auto* first = std::get_if<TRefundRequestBody>(&decoded);
  if (!first) return 0;
  const auto again = DecodeRefundRequest(first->Canonical);
  const auto* second = std::get_if<TRefundRequestBody>(&again);
  Check(second != nullptr);
  Check(second->Canonical == first->Canonical);
  Check(second->Receipt == first->Receipt && second->RequestId == first->RequestId);
  Check(second->Items == first->Items && second->Reason == first->Reason);
  Check(second->CreditNote == first->CreditNote && second->Again == first->Again);
  return 0;
}
