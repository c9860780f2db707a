// Whatever bytes the device sends, the link must not raise, must not crash and must end every
// exchange within its limit. The input is split at 0xFF bytes into the device's answers: the
// n-th write of the host that ends a frame (its checksum) is answered with the n-th piece.
//
// The frame decoder gets the bytes straight as well: the whole input, and each piece from its
// first byte past the sync run. Its answers must hang together (a failure needs nothing more, a
// whole frame has a right checksum, the bytes it asks for make it whole or failed),
// and the link, reading the same piece from the line, must come to the same result.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "journal/LinkCrc.h"
#include "journal/LinkFrame.h"
#include "journal/MorlanCommUnit.h"
#include "platform/Clock.h"
#include "serial/MyCPort.h"
#include "support/MemorySerialBackend.h"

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

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckDecoder(std::string_view bytes) {
  for (bool ended : {false, true}) {
    journal::FrameStatus s = journal::DecodeFrame(bytes, ended);
    Check(s.traceSize <= bytes.size());
    if (s.Failed() || ended) Check(s.needed == 0);
    if (s.Failed()) Check(!s.message.empty());
    // Given the bytes it asks for, a frame is whole or failed after two rounds at most (the rest
    // of the header, then the data and checksum).
    std::string more(bytes);
    for (size_t needed = s.needed, round = 0; needed > 0; ++round) {
      Check(round < 2);
      more += std::string(needed, '0');
      needed = journal::DecodeFrame(more).needed;
    }
    if (s.Complete()) {
      Check(s.number >= 0 && s.number <= 15 && s.type >= 'L' && s.type <= 'S');
      size_t crcAt = journal::kFrameHeaderSize + s.length;
      Check(bytes.size() >= crcAt + journal::kFrameCrcSize && s.traceSize == crcAt);
      long crc = journal::ParseHex(bytes.substr(crcAt, journal::kFrameCrcSize));
      Check(std::max(crc, 0L) == journal::LinkCrc(bytes.substr(0, crcAt)));
    }
  }
}

// The link reads the frame from a line that brings the sync byte and then these bytes, and must
// end with what the decoder says of them once no more come.
void CheckLinkAgrees(platform::MemorySerialLine& line, journal::TMorlanComm& link,
                     std::string_view bytes) {
  journal::FrameStatus s = journal::DecodeFrame(bytes, true);
  link.LastErrorText.clear();
  line.Feed("\x1b" + std::string(bytes));
  int number = 0;
  char type = 0;
  std::string data;
  int result = link.ReceiveFrame(2000, number, type, data);
  link.Port().PurgeQueues(true, true);
  Check(result == s.code);
  if (s.Complete()) {
    Check(number == s.number && type == s.type && data == journal::FrameData(bytes, s));
  } else {
    Check(link.LastErrorText.find(s.message) != std::string::npos);
  }
}

// A piece from its first byte past the sync run (one 0x1B, then bytes below 0x20).
std::string_view PastSync(std::string_view piece) {
  size_t sync = piece.find('\x1b');
  if (sync == std::string_view::npos) return {};
  size_t at = sync + 1;
  while (at < piece.size() && static_cast<unsigned char>(piece[at]) < 0x20) ++at;
  return piece.substr(at);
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

  CheckDecoder(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const std::string& piece : *pieces) CheckDecoder(PastSync(piece));

  journal::TMorlanComm link;
  if (!link.Open(1, 2)) std::abort();
  // Only a few pieces go through the link as well: each costs a read on the line.
  for (size_t i = 0; i < pieces->size() && i < 4; ++i) {
    std::string_view frame = PastSync((*pieces)[i]);
    if (!frame.empty()) CheckLinkAgrees(*line, link, frame);
  }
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
