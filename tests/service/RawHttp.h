#pragma once

#include <iterator>
#include <regex>
#include <string>

#include "common/HttpTestClient.h"

// Sends raw bytes on a connection of their own and reads until the service closes it.
inline std::string Raw(int port, const std::string& bytes) {
  THttpTestClient client(port);
  if (!client.Send(bytes)) return "";
  return client.ReadToEnd();
}

inline size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// How many answers the text holds: their status lines (a body may name HTTP/1.1 too).
inline size_t Answers(const std::string& text) {
  static const std::regex statusLine("HTTP/1\\.1 [1-5][0-9][0-9] [A-Z]");
  return static_cast<size_t>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), statusLine), {}));
}
