#include "printer/StatusBits.h"

#include "printer/CmdException.h"
#include "printer/ErrorMessages.h"

namespace printer {

bool TestBit(const TDataBuffer& status, int byteNo, int bitNo) {
  if (byteNo < 0 || static_cast<size_t>(byteNo) >= status.size() || bitNo < 0 || bitNo > 7) {
    return false;
  }
  return (static_cast<unsigned char>(status[byteNo]) >> bitNo) & 1;
}

std::string BitName(int byteNo, int bitNo) {
  return "[" + std::to_string(byteNo) + "/" + std::to_string(bitNo) + "]";
}

void TestStatusBits(const TDataBuffer& status, std::initializer_list<TStatusBitTest> tests) {
  for (const auto& t : tests) {
    if (TestBit(status, t.byteNo, t.bitNo) != t.failWhenClear) {
      throw ECmdException(t.code, BitName(t.byteNo, t.bitNo));
    }
  }
}

void CheckStatusSyntax(const TDataBuffer& status) {
  if (status.size() != 6) throw ECmdException(200, "[6/" + std::to_string(status.size()) + "]");
  TestStatusBits(status, {{0, 0, 205}, {0, 1, 204}});
}

void CheckStatus(const TDataBuffer& status) {
  CheckStatusSyntax(status);
  TestStatusBits(status, {{1, 1, 216}, {1, 0, 223}});
}

std::string DescribeStatus(const TDataBuffer& status, int32_t exceptCode) {
  static const TStatusBitTest described[] = {
      {0, 0, 205}, {0, 1, 204}, {0, 2, 218}, {1, 0, 223}, {1, 1, 216}, {1, 2, 222}, {1, 3, 221},
      {1, 4, 220}, {2, 2, 224}, {2, 0, 210}, {4, 0, 211}, {4, 4, 212}, {5, 2, 214}, {5, 0, 213},
  };
  std::string text;
  bool first = true;
  for (const auto& d : described) {
    if (TestBit(status, d.byteNo, d.bitNo) && d.code != exceptCode) {
      // Only the first entry of the list ([0/0]) replaces the text; later ones are appended.
      if (first && d.byteNo == 0 && d.bitNo == 0) {
        text = ErrorMessage(d.code, "");
      } else {
        text += ", " + ErrorMessage(d.code, "");
      }
    }
    first = false;
  }
  if (!text.empty() && text[0] == ',') text.erase(0, 1);
  return text;
}

}  // namespace printer
