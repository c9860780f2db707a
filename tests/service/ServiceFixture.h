#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "app/demo/DemoJournal.h"
#include "app/service/ServiceRoutes.h"
#include "base/FileLogger.h"
#include "base/UConstUnit.h"
#include "common/TempDir.h"
#include "devsim/JournalReceipts.h"
#include "devsim/JournalSide.h"
#include "devsim/PrinterSim.h"
#include "devsim/SimDevice.h"
#include "register/SqliteRegister.h"
#include "workstation/SkippingClock.h"

// The refund service in this process on a free port of 127.0.0.1, against the simulated device
// (the demo journal, a printer with cash that takes foreign currencies) mapped to COM12, with
// its register in a file of a temporary directory; a real HTTP client talks to it.
class ServiceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_.File("ports"));
    ::setenv("STORNO_PORTS", dir_.File("ports").c_str(), 1);
    ShutdownLogger();
    AppExePath = dir_.File("storno");
    TempDir::Write(AppExePath, "");
    ComPortName = "COM12";
    devsim::ReceiptJournal receipts;
    ASSERT_TRUE(devsim::LoadJournalText(DemoJournalText(), receipts));
    journal_ = std::make_shared<devsim::JournalSide>(std::move(receipts));
    printer_ = std::make_shared<devsim::PrinterSim>();
    printer_->SetCash(0, 100000);
    printer_->SetCurrencyMode(3);
    device_ = std::make_unique<devsim::SimDevice>();
    device_->AddSide(journal_);
    device_->AddSide(printer_);
    ASSERT_TRUE(device_->MapPort("COM12", dir_.File("ports")));
    printer_->WatchHostLine(device_->SlavePath());
    store_ = refreg::OpenSqliteRegister(dir_.File("storno-refunds.db"));
  }

  void TearDown() override {
    StopService();
    device_.reset();
    ShutdownLogger();
    AppExePath.clear();
    ::unsetenv("STORNO_PORTS");
  }

  void StartService(TServiceConfig config = {}) {
    config.Listen.Address = "127.0.0.1";
    config.Listen.Port = 0;
    config.Version = "test";
    service_ = std::make_unique<TRefundService>(config, *store_);
    std::string error;
    ASSERT_TRUE(service_->Bind(error)) << error;
    serving_ = std::thread([this] { service_->Serve(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", service_->Port());
    client_->set_read_timeout(60);
  }

  void StopService() {
    if (!service_) return;
    service_->Stop();
    if (serving_.joinable()) serving_.join();
    service_.reset();
  }

  // A new client of its own, for a request sent from another thread.
  std::unique_ptr<httplib::Client> NewClient() const {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", service_->Port());
    client->set_read_timeout(60);
    return client;
  }

  static nlohmann::json Json(const httplib::Result& result) {
    if (!result) return nullptr;
    return nlohmann::json::parse(result->body, nullptr, false);
  }

  httplib::Result Post(const std::string& body, httplib::Client* client = nullptr) {
    return (client ? client : client_.get())->Post("/v1/refunds", body, "application/json");
  }

  // The refunds of demo receipt `number` that the printer closed.
  size_t ClosedRefundsOf(int number) const {
    size_t closed = 0;
    for (const std::string& r : printer_->PaperRoll())
      if (r.find("FISCAL RECEIPT") != std::string::npos &&
          r.find(" No " + std::to_string(number) + "\n") != std::string::npos)
        ++closed;
    return closed;
  }

  SkippingClock clock_;
  platform::ScopedClock scopedClock_{clock_};
  TempDir dir_;
  std::shared_ptr<devsim::JournalSide> journal_;
  std::shared_ptr<devsim::PrinterSim> printer_;
  std::unique_ptr<devsim::SimDevice> device_;
  std::unique_ptr<refreg::RefundRegister> store_;
  std::unique_ptr<TRefundService> service_;
  std::thread serving_;
  std::unique_ptr<httplib::Client> client_;
};
