/*
 * Decodes the printer's six status bytes. TestBit reads one bit, and TestStatusBits turns an
 * ordered list of bit tests into the first ECmdException. CheckStatusSyntax and CheckStatus are
 * the fixed checks each command runs after its own list, and DescribeStatus joins the messages of
 * the set bits into one text.
 */
#include "printer/StatusBits.h"

#include "printer/CmdException.h"
#include "printer/ErrorMessages.h"

namespace printer {

bool TestBit(const TDataBuffer& status, int byteNo, int bitNo) {
  // A byte past the end of the buffer, or a bit outside 0 to 7, reads as clear instead of indexing
  // out of range.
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
    // A plain test throws when its bit is set, and a failWhenClear test throws when its bit is
    // clear. For example, {2, 3, code, true} throws when bit [2/3] is 0.
    if (TestBit(status, t.byteNo, t.bitNo) != t.failWhenClear) {
      throw ECmdException(t.code, BitName(t.byteNo, t.bitNo));
    }
  }
}

void CheckStatusSyntax(const TDataBuffer& status) {
  // The length is checked first, so the bit tests after it always see all six bytes.
  if (status.size() != 6)
    throw ECmdException(peAnswerLength, "[6/" + std::to_string(status.size()) + "]");
  TestStatusBits(status, {{0, 0, peSyntax}, {0, 1, peInvalidCommand}});
}

void CheckStatus(const TDataBuffer& status) {
  CheckStatusSyntax(status);
  TestStatusBits(status, {{1, 1, peNotAllowedInRegime}, {1, 0, peAmountOverflow}});
}

// A set bit whose code equals exceptCode is left out, so the error already being reported is not
// repeated in the description.
std::string DescribeStatus(const TDataBuffer& status, int32_t exceptCode) {
  static const TStatusBitTest described[] = {
      {0, 0, peSyntax},
      {0, 1, peInvalidCommand},
      {0, 2, peClockNotSet},
      {1, 0, peAmountOverflow},
      {1, 1, peNotAllowedInRegime},
      {1, 2, peRamCleared},
      {1, 3, peLowBattery},
      {1, 4, peRamDestroyed},
      {2, 2, peJournalEnd},
      {2, 0, peNoPaper},
      {4, 0, peFiscalMemoryError},
      {4, 4, peFiscalMemoryFull},
      {5, 2, peFiscalMemoryLastEntry},
      {5, 0, peFiscalMemoryLocked},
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
  // When the first set bit is not [0/0], the text starts with the ", " join, and its comma is
  // removed here.
  if (!text.empty() && text[0] == ',') text.erase(0, 1);
  return text;
}

}  // namespace printer
