#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devsim/PacedQueue.h"
#include "devsim/PortDirLink.h"
#include "devsim/Pty.h"
#include "devsim/SimSide.h"

namespace devsim {

// The simulated fiscal device: the far end of a pseudo-terminal, served by one thread. Every chunk
// of bytes the host sends is offered to every registered side; what the sides send goes back to
// the host, optionally paced at the line rate. The thread starts in the constructor and stops in
// the destructor.
class SimDevice {
 public:
  struct Options {
    bool paced = false;  // deliver bytes both ways at the line rate of `baud` (8N1)
    int baud = 115200;
    int tickMs = 2;  // how often the sides' OnTick runs
  };

  SimDevice();
  explicit SimDevice(Options options);
  ~SimDevice();
  SimDevice(const SimDevice&) = delete;
  SimDevice& operator=(const SimDevice&) = delete;

  // Sides may be added while the device runs; they receive bytes from then on.
  void AddSide(std::shared_ptr<SimSide> side);

  // The device path the host opens (/dev/pts/N).
  const std::string& SlavePath() const { return pty_.SlavePath(); }
  // Links "comN" in the port directory (given, else $STORNO_PORTS, else "ports" beside the
  // executable) to the slave; the link is removed when the device ends.
  bool MapPort(const std::string& comName, const std::string& dir = "");
  // The same under the first free name from COM<first> on; returns the name, "" on failure.
  std::string MapFreePort(const std::string& dir = "", int first = 1);
  const std::string& MappedPortName() const { return link_.ComName(); }

  void SetPaced(bool paced);
  // The device disappears from the line (unplugged, switched off): its end of the line closes and
  // the host's reads and writes fail from now on.
  void Vanish();
  bool Vanished() const { return vanished_; }

  // Bytes that went over the line so far, each way (for line-time figures).
  uint64_t BytesFromHost() const { return bytesFromHost_; }
  uint64_t BytesToHost() const { return bytesToHost_; }
  double ByteNs() const { return PacedQueue::ByteNsAtBaud(options_.baud); }

 private:
  class Line;
  void Run();
  void ReadFromHost(int64_t nowNs);
  void DeliverDue(int64_t nowNs);
  void Tick(int64_t nowNs);
  void WriteDue(int64_t nowNs);
  int64_t WaitNs(int64_t nowNs) const;
  void ApplyRequests();
  std::vector<std::shared_ptr<SimSide>> Sides();
  void Wake();

  Options options_;
  PtyPair pty_;
  PortDirLink link_;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::mutex mutex_;  // guards sides_ and the requests below
  std::condition_variable requestDone_;
  std::vector<std::shared_ptr<SimSide>> sides_;
  bool vanishRequested_ = false;
  int pacedRequest_ = -1;  // -1 none, else the new setting
  std::atomic<bool> stop_{false};
  std::atomic<bool> vanished_{false};
  std::atomic<uint64_t> bytesFromHost_{0};
  std::atomic<uint64_t> bytesToHost_{0};
  // Owned by the device thread.
  PacedQueue inbox_;
  PacedQueue outbox_;
  int64_t nextTickNs_ = 0;
  std::unique_ptr<Line> line_;
  std::thread thread_;
};

}  // namespace devsim
