#pragma once

#include <string>
#include <vector>

#include "register/RefundAttempt.h"

// The register's attempts as the operator reads them (cp1251), one a line under a heading:
// date, receipt, reason, refund receipt number, amount paid back, state, the articles it took
// ("1:2.000;3:1.000": number on the receipt and quantity); under them the total paid back.
std::string FormatRefundHistory(const std::vector<refreg::RefundAttempt>& attempts);

// What the closed ones of the attempts paid back together, with how many they are (cp1251):
// "Общо върнато (приключени: 2): 6.12 EUR". Only a closed refund paid for certain.
std::string HistoryTotalText(const std::vector<refreg::RefundAttempt>& attempts);

// The state in the operator's words.
std::string StateText(refreg::AttemptState state);
