#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ScriptedView.h"
#include "SkippingClock.h"
#include "app/demo/DemoJournal.h"
#include "app/desk/MainUnit.h"
#include "base/FileLogger.h"
#include "base/UConstUnit.h"
#include "common/TempDir.h"
#include "devsim/JournalReceipts.h"
#include "devsim/JournalSide.h"
#include "devsim/SimDevice.h"

// TMainForm with a scripted view against the simulated device on a pseudo-terminal mapped to
// COM12, with the executable, its INI and its log in a temporary directory. The journal holds the
// demo receipts.
class FormFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    exePath_ = dir_.File("storno");
    TempDir::Write(exePath_, "");
    std::filesystem::create_directory(dir_.File("ports"));
    ::setenv("STORNO_PORTS", dir_.File("ports").c_str(), 1);
    ShutdownLogger();
    devsim::ReceiptJournal receipts;
    ASSERT_TRUE(devsim::LoadJournalText(DemoJournalText(), receipts));
    journal_ = std::make_shared<devsim::JournalSide>(std::move(receipts));
    device_ = std::make_unique<devsim::SimDevice>();
    device_->AddSide(journal_);
    AddSides(*device_);
    ASSERT_TRUE(device_->MapPort("COM12", dir_.File("ports")));
    TempDir::Write(dir_.File("storno.ini"), IniText());
  }

  void TearDown() override {
    form_.reset();
    device_.reset();
    ShutdownLogger();
    AppExePath.clear();
    ::unsetenv("STORNO_PORTS");
  }

  // Further sides of the device (the printer).
  virtual void AddSides(devsim::SimDevice&) {}
  virtual std::string IniText() const { return "[COMMUNICATION]\r\nCOMPORT=COM12\r\n"; }

  // Creates and shows the form.
  TMainForm& Start(TStartOptions options = {}) {
    options.ExePath = exePath_;
    form_ = std::make_unique<TMainForm>(view_, options);
    form_->FormCreate();
    form_->FormShow();
    return *form_;
  }

  void Search(const std::string& text) {
    view_.recieptNoText = text;
    form_->btnSearchClick();
  }

  std::string Log() const { return TempDir::Read(dir_.File("Log/storno_Log.txt")); }

  // The log holds these entries in this order (each matched within one line).
  ::testing::AssertionResult LogHasInOrder(const std::vector<std::string>& entries) const {
    const std::string log = Log();
    size_t pos = 0;
    for (const std::string& entry : entries) {
      const size_t found = log.find(entry, pos);
      if (found == std::string::npos)
        return ::testing::AssertionFailure()
               << "missing after offset " << pos << ": " << entry << "\nlog:\n"
               << log;
      pos = found + entry.size();
    }
    return ::testing::AssertionSuccess();
  }

  SkippingClock clock_;
  platform::ScopedClock scopedClock_{clock_};
  TempDir dir_;
  std::string exePath_;
  std::unique_ptr<devsim::SimDevice> device_;
  std::shared_ptr<devsim::JournalSide> journal_;
  ScriptedView view_;
  std::unique_ptr<TMainForm> form_;
};
