#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "support/MemorySerialBackend.h"
#include "serial/MyCPort.h"

// A port on an in-memory line named COM1, on a virtual clock. The port watches no events unless
// a test asks for them, so that no monitor thread runs.
class MemoryPortTest : public ::testing::Test {
 protected:
  MemoryPortTest() : useClock_(clock_), line_(ports_.Line("COM1")) {
    port_.SetEvents(TComEvents{});
  }

  // Runs f and returns the EComPort it raised (code 0 when none).
  template <typename F>
  static EComPort Raised(F&& f) {
    try {
      f();
    } catch (const EComPort& e) {
      return e;
    }
    return EComPort(0, 0);
  }

  // Records the callbacks of the port as short words, in order.
  void RecordCallbacks() {
    port_.SetOnBeforeOpen([this](TCustomComPort&) { calls_.push_back("before-open"); });
    port_.SetOnAfterOpen([this](TCustomComPort&) { calls_.push_back("after-open"); });
    port_.SetOnBeforeClose([this](TCustomComPort&) { calls_.push_back("before-close"); });
    port_.SetOnAfterClose([this](TCustomComPort&) { calls_.push_back("after-close"); });
    auto signal = [this](const char* name) {
      return [this, name](TCustomComPort&, bool on) {
        calls_.push_back(std::string(name) + (on ? "=1" : "=0"));
      };
    };
    port_.SetOnCTSChange(signal("cts"));
    port_.SetOnDSRChange(signal("dsr"));
    port_.SetOnRLSDChange(signal("rlsd"));
  }

  platform::VirtualClock clock_;
  platform::ScopedClock useClock_;
  platform::ScopedMemorySerialPorts ports_;
  std::shared_ptr<platform::MemorySerialLine> line_;
  std::vector<std::string> calls_;
  TComPort port_;
};
