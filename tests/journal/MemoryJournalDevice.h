#pragma once

#include <memory>
#include <string>

#include "devsim/JournalSide.h"
#include "platform/Clock.h"
#include "support/MemorySerialBackend.h"

// The simulated journal service on an in-memory line under a virtual clock: whatever the host
// writes is handed to the device side at once, and its answers become readable at once. Reads
// that find nothing advance the virtual clock, so long protocol limits pass in microseconds.
class MemoryJournalDevice {
 public:
  explicit MemoryJournalDevice(const std::string& portName = "COM3")
      : useClock_(clock),
        side(std::make_shared<devsim::JournalSide>()),
        line(ports_.Line(portName)) {
    side->SetInfo("TYPE", "FP");
    side->SetInfo("MOD", "X1");
    side->SetInfo("VER", "1.0");
    side->SetInfo("FDIN", "FD123");
    side->SetInfo("FMIN", "02345678");
    auto device = side;
    auto latency = latency_;
    line->SetResponder(
        [device, latency](platform::MemorySerialLine& l, const std::string& written) {
          FeedLine feed(l, *latency);
          device->OnReceived(written, feed);
        });
  }

  // Answers become readable this long after the host's frame (0: at once). Without it, a device
  // answering at once never lets the virtual clock move.
  void SetLatency(int64_t ms) { *latency_ = ms; }

  int64_t Now() { return clock.NowMs(); }

  platform::VirtualClock clock;

 private:
  class FeedLine : public devsim::SimLine {
   public:
    FeedLine(platform::MemorySerialLine& line, int64_t latency) : line_(line), latency_(latency) {}
    void Send(std::string_view bytes) override {
      if (latency_ > 0)
        line_.FeedAfter(latency_, std::string(bytes));
      else
        line_.Feed(std::string(bytes));
    }

   private:
    platform::MemorySerialLine& line_;
    int64_t latency_;
  };
  std::shared_ptr<int64_t> latency_ = std::make_shared<int64_t>(0);
  platform::ScopedClock useClock_;
  platform::ScopedMemorySerialPorts ports_;

 public:
  std::shared_ptr<devsim::JournalSide> side;
  std::shared_ptr<platform::MemorySerialLine> line;
};
