// Times LoadFromText on generated receipts of 2,000 and 20,000 lines (articles, discounts,
// comments, payments and one void in ten lines, each void naming the oldest article still
// standing) and on a 10 MB text. Parsing must be linear: the exit status is 1 when the
// 20,000 / 2,000 ratio reaches 12.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <string>

#include "receipt/RecieptUnit.h"

namespace {

std::string MakeReceipt(int lines) {
  std::string text = "r_fiscal,2025-06-15T10:30:00,17\nheader,1,5,Ivan@OO000000-0001-0000017\n";
  std::deque<int> standing;  // article lines not voided yet
  for (int line = 2; line < lines; ++line) {
    switch (line % 10) {
      case 3:
        text += "mod,1,prc,-5.00\n";
        break;
      case 5:
        text += "cmt,^#3;Line " + std::to_string(line) + "^#2\n";
        break;
      case 7:
        text += "pt,0,20.00,1.00000,BGN,x,-3.50\n";
        break;
      case 9:
        text += "vd," + std::to_string(standing.front()) + "\n";
        standing.pop_front();
        break;
      default:
        text += "plu,1,2.000,10.00,1,00" + std::to_string(line) + "^xa;Article " +
                std::to_string(line) + "\n";
        standing.push_back(line);
    }
  }
  return text;
}

double ParseOnceMs(const std::string& text) {
  TReciept reciept;
  const auto start = std::chrono::steady_clock::now();
  reciept.LoadFromText(text);
  const auto stop = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(stop - start).count();
}

// The best of several runs, the least disturbed by other work on the machine. The two sizes
// take turns, so that a busy spell of the machine weighs on both alike.
void BestOfInterleaved(const std::string& small, const std::string& large, int rounds,
                       double& smallMs, double& largeMs) {
  smallMs = largeMs = 1e300;
  for (int round = 0; round < rounds; ++round) {
    for (int i = 0; i < 5; ++i) smallMs = std::min(smallMs, ParseOnceMs(small));
    largeMs = std::min(largeMs, ParseOnceMs(large));
  }
}

}  // namespace

int main() {
  const std::string small = MakeReceipt(2000);
  const std::string large = MakeReceipt(20000);
  const std::string huge = MakeReceipt(300000);  // about 10 MB

  double smallMs = 0;
  double largeMs = 0;
  BestOfInterleaved(small, large, 15, smallMs, largeMs);
  const double hugeMs = std::min(ParseOnceMs(huge), ParseOnceMs(huge));
  const double ratio = largeMs / smallMs;
  std::printf("receipt parse, 2,000 lines (200 voids):     %8.3f ms\n", smallMs);
  std::printf("receipt parse, 20,000 lines (2,000 voids):  %8.3f ms\n", largeMs);
  std::printf("receipt parse, 300,000 lines (%.1f MB):    %8.3f ms\n", huge.size() / 1048576.0,
              hugeMs);
  std::printf("ratio 20,000 / 2,000 lines: %.2f (limit 12)\n", ratio);
  return ratio < 12 ? 0 : 1;
}
