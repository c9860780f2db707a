/*
 * Builds and splits the journal link's frames. EncodeJournalFrame writes two 1B bytes, a
 * six-character header, the data and a hex CRC of header and data, and JournalFrameReader reverses
 * it. Feed only stores bytes. The caller then calls Next until it returns kNone to pull out each
 * complete frame, and TakeLoose to collect the bytes that belong to no frame.
 */
#include "devsim/JournalCodec.h"

#include <cctype>
#include <cstdio>

namespace devsim {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

long HexField(std::string_view text) {
  long value = 0;
  for (char c : text) {
    int digit = HexValue(c);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

constexpr char kSync = 0x1B;

}  // namespace

// Works MSB first with polynomial 0x8005. The single byte 01 becomes 0x0100, reaches 0x8000 after
// seven shifts, and the eighth shift overflows and XORs in 0x8005, giving 0x8005.
uint16_t JournalCrc(std::string_view bytes) {
  uint16_t crc = 0;
  for (unsigned char b : bytes) {
    crc ^= static_cast<uint16_t>(b << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x8005)
                           : static_cast<uint16_t>(crc << 1);
  }
  return crc;
}

std::string Hex4(unsigned value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", value & 0xFFFF);
  return buf;
}

std::string EncodeJournalFrame(int number, char type, std::string_view data) {
  std::string header;
  header += "0123456789ABCDEF"[number & 15];
  header += type;
  header += Hex4(static_cast<unsigned>(data.size()));
  std::string body = header + std::string(data);
  return std::string(2, kSync) + body + Hex4(JournalCrc(body));
}

void JournalFrameReader::Feed(std::string_view bytes) {
  for (char c : bytes) {
    // Until a frame has begun, only 1B starts one. After that every byte, loose text included,
    // waits in pending_ until Next sorts it out.
    if (pending_.empty() && c != kSync) {
      loose_ += c;
      continue;
    }
    pending_ += c;
  }
}

JournalFrameReader::Result JournalFrameReader::Next(JournalFrame& frame) {
  for (;;) {
    // pending_ starts with 1B; skip the sync run (bytes below 0x20).
    size_t h = 0;
    while (h < pending_.size() && static_cast<unsigned char>(pending_[h]) < 0x20) ++h;
    if (h + 6 > pending_.size()) return Result::kNone;
    std::string_view header(pending_.data() + h, 6);
    int number = HexValue(header[0]);
    char type = header[1];
    long length = HexField(header.substr(2));
    if (number < 0 || type < 'L' || type > 'S' || length < 0) {
      // Not a frame after all: give up on this 1B and look for the next one.
      size_t next = pending_.find(kSync, 1);
      std::string rest = next == std::string::npos ? "" : pending_.substr(next);
      loose_ += pending_.substr(0, next == std::string::npos ? pending_.size() : next);
      pending_ = rest;
      if (pending_.empty()) return Result::kNone;
      continue;
    }
    size_t total = h + 6 + static_cast<size_t>(length) + 4;
    if (pending_.size() < total) return Result::kNone;
    frame.number = number;
    frame.type = type;
    frame.data = pending_.substr(h + 6, static_cast<size_t>(length));
    frame.raw = pending_.substr(0, total);
    std::string_view crcText(pending_.data() + total - 4, 4);
    std::string covered = pending_.substr(h, 6 + static_cast<size_t>(length));
    // Non-hex CRC digits give -1, which never equals a 16-bit CRC, so such a frame is reported as
    // kBadCrc.
    long crc = HexField(crcText);
    std::string rest = pending_.substr(total);
    pending_.clear();
    // Feeding the remainder again sends the text before the next 1B to loose_ and lets a following
    // frame start a fresh pending_.
    Feed(rest);
    return crc == JournalCrc(covered) ? Result::kFrame : Result::kBadCrc;
  }
}

std::string JournalFrameReader::TakeLoose() {
  std::string out;
  out.swap(loose_);
  return out;
}

void JournalFrameReader::Reset() {
  loose_ += pending_;
  pending_.clear();
}

}  // namespace devsim
