#pragma once

#include <cstdint>

// One article chosen for a refund: its number on the receipt (1, 2, ... in receipt order, voided
// lines left out) and the quantity in thousandths; 0 takes all that is still refundable of it.
struct TRefundItem {
  int32_t Article = 0;
  int64_t QuantityMilli = 0;

  bool operator==(const TRefundItem&) const = default;
};
