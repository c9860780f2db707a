#include "app/service/ServeOptions.h"

#include <arpa/inet.h>

namespace {

std::optional<int> PortOf(const std::string& text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port > 65535) return std::nullopt;
  return port;
}

bool IsAddress(const std::string& address) {
  in_addr v4{};
  in6_addr v6{};
  return address == "localhost" || ::inet_pton(AF_INET, address.c_str(), &v4) == 1 ||
         ::inet_pton(AF_INET6, address.c_str(), &v6) == 1;
}

}  // namespace

std::optional<TServeOptions> ParseListen(const std::string& text) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  std::string address = text.substr(0, colon);
  if (address.front() == '[') {
    if (address.size() < 3 || address.back() != ']') return std::nullopt;
    address = address.substr(1, address.size() - 2);
  } else if (address.find(':') != std::string::npos) {
    return std::nullopt;  // an IPv6 address needs its brackets
  }
  const auto port = PortOf(text.substr(colon + 1));
  if (!port || !IsAddress(address)) return std::nullopt;
  TServeOptions options;
  options.Address = address;
  options.Port = *port;
  return options;
}

bool IsLoopbackAddress(const std::string& address) {
  if (address == "localhost" || address == "::1") return true;
  in_addr v4{};
  if (::inet_pton(AF_INET, address.c_str(), &v4) != 1) return false;
  return (ntohl(v4.s_addr) >> 24) == 127;
}

std::string ServeOptionsProblem(const TServeOptions& options) {
  if (options.TlsCert.empty() != options.TlsKey.empty())
    return "--tls-cert and --tls-key go together";
  if (IsLoopbackAddress(options.Address)) return "";
  if (options.TokenFile.empty() || options.TlsCert.empty())
    return "listening on " + options.Address +
           ", which other machines reach, needs --token-file and --tls-cert with --tls-key";
  return "";
}
