#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FormFixture.h"
#include "base/StrResUnit.h"
#include "devsim/PrinterSim.h"

// TMainForm against the simulated device with a printer that has cash in its drawer and takes
// foreign currencies (currency mode 3).
class RefundFixture : public FormFixture {
 protected:
  void AddSides(devsim::SimDevice& device) override {
    printer_ = std::make_shared<devsim::PrinterSim>();
    printer_->SetCash(0, 100000);
    printer_->SetCurrencyMode(3);
    device.AddSide(printer_);
  }

  // Searches for the receipt and refunds it with the reason button given.
  void Refund(const std::string& number, int reason, std::vector<TModalResult> confirms = {},
              std::vector<std::pair<bool, std::string>> inputs = {}) {
    Search(number);
    ASSERT_NE(form_->Reciept(), nullptr) << number;
    view_.errors.clear();
    view_.infos.clear();
    view_.questions.clear();
    view_.choiceAnswers = {reason};
    view_.confirmAnswers.assign(confirms.begin(), confirms.end());
    view_.inputAnswers.assign(inputs.begin(), inputs.end());
    form_->OKbtnClick();
  }

  std::vector<uint8_t> CommandsAfter(size_t from) const {
    const auto all = printer_->Commands();
    return std::vector<uint8_t>(all.begin() + static_cast<long>(std::min(from, all.size())),
                                all.end());
  }

  void ExpectDone(const std::string& number) {
    EXPECT_TRUE(view_.errors.empty()) << (view_.errors.empty() ? "" : view_.errors[0]);
    // The success box names the refunded receipt first, then the refund receipt and the amount.
    ASSERT_EQ(view_.infos.size(), 1u);
    EXPECT_EQ(view_.infos[0].find(msgStornoOk + " No:" + number + "\r"), 0u) << view_.infos[0];
    EXPECT_EQ(form_->Reciept(), nullptr);
    EXPECT_FALSE(view_.refundEnabled);
    EXPECT_EQ(view_.Memo(), msgRecieptContents);
    EXPECT_FALSE(printer_->OpenReceipt().has_value());
  }

  std::shared_ptr<devsim::PrinterSim> printer_;
};
