#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "printer/BaseDeviceUnit.h"

namespace printer_test {

// Six status bytes as the printer sends them (bit 7 always set) with the given [byte/bit]s set.
inline std::string StatusWith(std::initializer_list<std::pair<int, int>> bits) {
  std::string status(6, static_cast<char>(0x80));
  for (auto [byteNo, bitNo] : bits)
    status[byteNo] = static_cast<char>(status[byteNo] | (1 << bitNo));
  return status;
}

// A device whose exchange is a script: every SendCommand records the request and takes the next
// scripted reply. Without a reply left, the exchange fails like a silent printer.
class ScriptedDevice : public printer::TBaseDevice {
 public:
  struct Reply {
    bool ok = true;
    std::string answer;
    std::string status = StatusWith({});
  };
  struct Request {
    uint8_t cmd;
    std::string data;
    uint8_t retries;
  };

  void Answer(std::string answer, std::string status = StatusWith({})) {
    replies.push_back({true, std::move(answer), std::move(status)});
  }
  void FailExchange() { replies.push_back({false, "", ""}); }

  bool SendCommand(uint8_t Cmd, printer::TDataBuffer& Data, printer::TDataBuffer& Status,
                   uint8_t Retries) override {
    requests.push_back({Cmd, Data, Retries});
    Status.clear();
    if (replies.empty() || !replies.front().ok) {
      if (!replies.empty()) replies.pop_front();
      LastError = 107;
      LastErrorText = "exchange failed";
      return false;
    }
    Reply r = replies.front();
    replies.pop_front();
    Data = r.answer;
    Status = r.status;
    LastError = 0;
    LastErrorText.clear();
    return true;
  }
  bool Connect() override { return true; }
  void Disconnect() override {}
  bool IsConnected() override { return true; }

  std::deque<Reply> replies;
  std::vector<Request> requests;
};

}  // namespace printer_test
