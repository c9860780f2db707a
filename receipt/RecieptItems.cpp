#include "receipt/RecieptUnit.h"

void TItemList::Append(std::unique_ptr<TBaseObject> item) {
  if (!item) return;
  const int32_t index = item->Index;
  items_.push_back(std::move(item));
  byIndex_.emplace(index, Entry{appended_++, std::prev(items_.end())});
}

bool TItemList::RemoveFirstWithIndex(int32_t index) {
  auto [first, last] = byIndex_.equal_range(index);
  if (first == last) return false;
  // Items with one Index are rare (one record per line); the earliest appended comes first.
  auto earliest = first;
  for (auto it = first; it != last; ++it) {
    if (it->second.order < earliest->second.order) earliest = it;
  }
  items_.erase(earliest->second.item);
  byIndex_.erase(earliest);
  return true;
}

void TItemList::Clear() {
  byIndex_.clear();
  items_.clear();
}
