/*
 * Builds and parses the printer frames laid out in the header. TakePrinterRequest cuts whole
 * requests out of a receive buffer, PrinterUnescape undoes the data escape, and PrinterAnswerFrame
 * builds a reply. Both directions share Sum and Digits for the four-digit check.
 */
#include "devsim/PrinterFrames.h"

namespace devsim {
namespace {

uint16_t Sum(const std::string& bytes) {
  uint16_t sum = 0;
  for (unsigned char c : bytes) {
    if (c != 0x01) sum = static_cast<uint16_t>(sum + c);
  }
  return sum;
}

std::string Digits(uint16_t sum) {
  std::string out;
  // Each nibble, from the top, becomes one byte 0x30..0x3F, so 0x1A2F gives "1:2?".
  for (int shift = 12; shift >= 0; shift -= 4)
    out += static_cast<char>(0x30 + ((sum >> shift) & 15));
  return out;
}

}  // namespace

std::string PrinterUnescape(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // A trailing 0x10 with no byte after it is kept as it is.
    if (bytes[i] == 0x10 && i + 1 < bytes.size()) {
      out += static_cast<char>(bytes[++i] - 0x40);
    } else {
      out += bytes[i];
    }
  }
  return out;
}

std::optional<PrinterRequest> TakePrinterRequest(std::string& pending) {
  for (;;) {
    auto start = pending.find('\x01');
    if (start == std::string::npos) {
      pending.clear();
      return std::nullopt;
    }
    pending.erase(0, start);
    auto post = pending.find('\x05');
    // From the 05 on, a frame needs six bytes: the 05, four check digits and the closing 03. While
    // they are missing the function waits, but only up to 1024 buffered bytes.
    if (post == std::string::npos || pending.size() < post + 6) {
      if (pending.size() <= 1024) return std::nullopt;
      // Noise: drop this preamble and look for the next one, so the buffer never grows
      // without end, however many preambles the noise holds.
      pending.erase(0, 1);
      continue;
    }
    std::string frame = pending.substr(0, post + 6);
    pending.erase(0, post + 6);
    // A frame too short to hold LEN, SEQ and CMD, or one not ending in 03, is dropped, and the
    // loop looks for the next preamble.
    if (post < 4 || frame.back() != '\x03') continue;  // not one of ours: skip it
    PrinterRequest r;
    r.seq = static_cast<uint8_t>(frame[2]);
    r.cmd = static_cast<uint8_t>(frame[3]);
    r.data = PrinterUnescape(frame.substr(4, post - 4));
    auto len = static_cast<uint8_t>(frame[1]);
    std::string body = frame.substr(1, post);
    // LEN is compared with the unescaped data, so an escaped pair counts once. The check sum
    // covers LEN through 05 as it was sent, escapes included.
    r.broken = len != 0x20 + 4 + r.data.size() || frame.substr(post + 1, 4) != Digits(Sum(body));
    return r;
  }
}

std::string PrinterAnswerFrame(uint8_t seq, uint8_t cmd, const std::string& data,
                               const std::string& status) {
  std::string body;
  // LEN counts LEN, SEQ, CMD, the data, 04, the status and 05; for example, 2 data bytes and 6
  // status bytes give 0x20 + 13.
  body += static_cast<char>(0x20 + 3 + data.size() + 1 + status.size() + 1);
  body += static_cast<char>(seq);
  body += static_cast<char>(cmd);
  body += data + '\x04' + status + '\x05';
  return '\x01' + body + Digits(Sum(body)) + '\x03';
}

}  // namespace devsim
