#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "journal/LinkCrc.h"
#include "journal/LinkErrors.h"
#include "journal/LinkFrame.h"

namespace journal {
namespace {

// A frame as the device sends it after its sync run, with its right checksum.
std::string Frame(const std::string& header, const std::string& data) {
  return header + data + HexDigits(LinkCrc(header + data), 4);
}

// A frame with the checksum field given.
std::string FrameWithCrc(const std::string& header, const std::string& data,
                         const std::string& crc) {
  return header + data + crc;
}

std::string Crc(const std::string& headerAndData) {
  return HexDigits(LinkCrc(headerAndData), 4);
}

struct Case {
  const char* what;
  std::string bytes;
  bool ended;           // no more bytes will come
  int code;             // 0: no failure (yet)
  std::string message;  // of the failure
  size_t needed;
  size_t traceSize;
};

TEST(LinkFrame, DecodesChecksAndCountsWhatIsMissing) {
  const std::string lower = "aS000a0123456789";  // number 10, ten data bytes
  std::string lowerCrc = Crc(lower);
  for (char& c : lowerCrc) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::vector<Case> cases = {
      // A frame growing byte by byte: first the header, then its data and checksum.
      {"nothing yet", "", false, 0, "", 6, 0},
      {"half a header", "1S0", false, 0, "", 3, 0},
      {"whole header", "1S0003", false, 0, "", 7, 6},
      {"part of the data", "1S0003ab", false, 0, "", 5, 8},
      {"data, part of the checksum", "1S0003abc12", false, 0, "", 2, 9},
      {"whole", Frame("1S0003", "abc"), false, 0, "", 0, 9},
      {"no data", Frame("0O0000", ""), false, 0, "", 0, 6},
      {"bytes past the end", Frame("FQ0001", "x") + "next", false, 0, "", 0, 7},
      {"hex in lower case", lower + lowerCrc, false, 0, "", 0, 16},
      {"type L is the first", Frame("2L0001", "e"), false, 0, "", 0, 7},
      // Header checks: number, then type, then length; at once, before any more bytes.
      {"number not hex", "XS0001", false, leInvalidResponse, "Invalid FRAME [XS0001]", 0, 6},
      {"number is a space", " S0001", false, leInvalidResponse, "Invalid FRAME [ S0001]", 0, 6},
      {"number first", "XZ00G1", false, leInvalidResponse, "Invalid FRAME [XZ00G1]", 0, 6},
      {"type below L", "1K0001", false, leInvalidResponse, "Invalid TYPE [1K0001]", 0, 6},
      {"type above S", "1T0001", false, leInvalidResponse, "Invalid TYPE [1T0001]", 0, 6},
      {"type before length", "1s00G1", false, leInvalidResponse, "Invalid TYPE [1s00G1]", 0, 6},
      {"length not hex", "1S00G1", false, leInvalidResponse, "Invalid LEN [1S00G1]", 0, 6},
      {"length with a sign", "1S-001", false, leInvalidResponse, "Invalid LEN [1S-001]", 0, 6},
      // Checksum: the computed one, then the four characters received.
      {"wrong checksum", FrameWithCrc("1S0002", "ab", "0000"), false, leChecksum,
       "[" + Crc("1S0002ab") + "/0000]", 0, 8},
      {"checksum not hex", FrameWithCrc("1S0002", "ab", "zz1 "), false, leChecksum,
       "[" + Crc("1S0002ab") + "/zz1 ]", 0, 8},
      // The line fell silent: the part that came short, and how much of it came.
      {"no header byte", "", true, leInvalidResponse, "Timeout (Read HEADER [0/6])", 0, 0},
      {"header cut", "1S0", true, leInvalidResponse, "Timeout (Read HEADER [3/6])", 0, 0},
      {"data cut", "1S0005ab", true, leInvalidResponse, "Timeout! (Read DATA [2/5])", 0, 8},
      {"no data at all", "1S0005", true, leInvalidResponse, "Timeout! (Read DATA [0/5])", 0, 6},
      {"checksum cut", "1S0002ab12", true, leInvalidResponse, "Timeout. (Read CRC [2/4])", 0, 8},
      {"no checksum", "1S0002ab", true, leInvalidResponse, "Timeout. (Read CRC [0/4])", 0, 8},
      {"a cut header is not checked", "XX0", true, leInvalidResponse, "Timeout (Read HEADER [3/6])",
       0, 0},
      {"ended but whole", Frame("3P0001", "z"), true, 0, "", 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameStatus s = DecodeFrame(c.bytes, c.ended);
    EXPECT_EQ(s.code, c.code);
    EXPECT_EQ(s.message, c.message);
    EXPECT_EQ(s.needed, c.needed);
    EXPECT_EQ(s.traceSize, c.traceSize);
    EXPECT_EQ(s.Complete(), c.code == 0 && c.needed == 0);
  }
}

TEST(LinkFrame, AWholeFrameGivesItsNumberTypeAndData) {
  std::string data(65535, '\x1b');  // the longest data; control bytes are data here
  std::string bytes = Frame("FS" + HexDigits(65535, 4), data);
  FrameStatus s = DecodeFrame(bytes);
  ASSERT_TRUE(s.Complete()) << s.message;
  EXPECT_EQ(s.number, 15);
  EXPECT_EQ(s.type, 'S');
  EXPECT_EQ(s.length, 65535u);
  EXPECT_EQ(FrameData(bytes, s), data);

  s = DecodeFrame(Frame("0R0002", "\r\n"));
  ASSERT_TRUE(s.Complete());
  EXPECT_EQ(s.number, 0);
  EXPECT_EQ(s.type, 'R');
  EXPECT_EQ(FrameData(Frame("0R0002", "\r\n"), s), "\r\n");
}

}  // namespace
}  // namespace journal
