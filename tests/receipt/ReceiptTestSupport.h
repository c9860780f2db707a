#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CustomMessages.h"
#include "receipt/RecieptUnit.h"

// The items of one kind, in list order.
template <typename T>
std::vector<const T*> ItemsOf(const TReciept& reciept) {
  std::vector<const T*> found;
  for (const auto& item : reciept.Items) {
    if (const auto* typed = dynamic_cast<const T*>(item.get())) found.push_back(typed);
  }
  return found;
}

inline std::vector<int32_t> IndexesOf(const TReciept& reciept) {
  std::vector<int32_t> indexes;
  for (const auto& item : reciept.Items) indexes.push_back(item->Index);
  return indexes;
}

struct ParseFailure {
  std::string userMsg;
  std::string message;
};

// The EUserMsgError that parsing `text` raises; a test failure when it parses.
inline ParseFailure FailureOf(const std::string& text) {
  TReciept reciept;
  try {
    reciept.LoadFromText(text);
  } catch (const EUserMsgError& e) {
    return {e.UserMsg(), e.Message()};
  }
  ADD_FAILURE() << "parsed without failure: " << text;
  return {};
}

// A receipt header line for a date; receipts before 2026 are in leva.
inline std::string FiscalLine(const std::string& dateTime, int number = 17) {
  return "r_fiscal," + dateTime + "," + std::to_string(number) + "\n";
}
