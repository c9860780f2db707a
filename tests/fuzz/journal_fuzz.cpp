// Whatever bytes the device sends, the link must not raise, must not crash and must end every
// exchange within its limit. The input is split at 0xFF bytes into the device's answers: the
// n-th write of the host that ends a frame (its checksum) is answered with the n-th piece.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "journal/MorlanCommUnit.h"
#include "platform/Clock.h"
#include "platform/MemorySerialBackend.h"

namespace {

std::vector<std::string> Pieces(const uint8_t* data, size_t size) {
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF)
      pieces.emplace_back();
    else
      pieces.back() += static_cast<char>(data[i]);
  }
  return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::VirtualClock clock;
  platform::ScopedClock useClock(clock);
  platform::ScopedMemorySerialPorts ports;
  auto line = ports.Line("COM1");
  auto pieces = std::make_shared<std::vector<std::string>>(Pieces(data, size));
  auto next = std::make_shared<size_t>(0);
  line->SetResponder([pieces, next](platform::MemorySerialLine& l, const std::string& written) {
    bool endsFrame = written.size() == 4 || written.find("tesvuk7a") != std::string::npos;
    if (endsFrame && *next < pieces->size()) l.Feed((*pieces)[(*next)++]);
  });

  journal::TMorlanComm link;
  if (!link.Open(1, 2)) std::abort();
  int64_t start = clock.NowMs();
  link.Unlock();
  std::string answer;
  link.ExecuteCommand("SKLEN 1 1 010 0", answer);
  std::vector<std::string> lines = {"uploaded", "lines"};
  link.ExecuteCommand("info", {"MOD"}, lines);
  // Every exchange needs a piece of input to go on; once the input is used up the device is
  // silent. Each exchange ends within 60 s (the busy limit) plus the reads in flight.
  int64_t bound = static_cast<int64_t>(pieces->size() + 6) * 62000;
  if (clock.NowMs() - start > bound) std::abort();
  return 0;
}
