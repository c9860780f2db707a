/*
 * Parses the "ADDRESS:PORT" text of the listen option and checks whether a set of serve options
 * can be used together. ParseListen splits the text at its last colon, unwraps a bracketed
 * address, and keeps the result only when PortOf accepts the port and IsAddress the address.
 * IsLoopbackAddress reads IPv4 text through DottedQuad, and ServeOptionsProblem uses it to decide
 * whether a token file and TLS are required.
 */
#include "app/service/ServeOptions.h"

#include <vector>

#include "platform/Sockets.h"

namespace {

// Only one to five plain digits pass, so the sum cannot outgrow an int before the range check:
// "65535" passes, while "99999", "+1" and "" give nothing.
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

// The only host name accepted is "localhost"; any other text must pass platform::IsNumericAddress.
bool IsAddress(const std::string& address) {
  return address == "localhost" || platform::IsNumericAddress(address);
}

// The dotted quad's four numbers (each 0 to 255, without a leading zero), or none.
std::optional<std::vector<int>> DottedQuad(const std::string& address) {
  std::vector<int> parts(1, 0);
  size_t digits = 0;
  for (char c : address) {
    if (c == '.') {
      if (digits == 0 || parts.size() == 4) return std::nullopt;
      parts.push_back(0);
      digits = 0;
    } else if (c >= '0' && c <= '9' && !(digits == 1 && parts.back() == 0)) {
      parts.back() = parts.back() * 10 + (c - '0');
      if (++digits > 3 || parts.back() > 255) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // A trailing dot or fewer than four groups, as in "127.0.1", give nothing.
  if (digits == 0 || parts.size() != 4) return std::nullopt;
  return parts;
}

}  // namespace

std::optional<TServeOptions> ParseListen(const std::string& text) {
  // The last colon is taken, so the colons of "[::1]:8715" stay in the address; a colon at the
  // very start leaves no address.
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  std::string address = text.substr(0, colon);
  if (address.front() == '[') {
    // "[]" is refused: at least one character must lie between the brackets.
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
  const auto quad = DottedQuad(address);
  return quad && (*quad)[0] == 127;
}

std::string ServeOptionsProblem(const TServeOptions& options) {
  if (options.TlsCert.empty() != options.TlsKey.empty())
    return "--tls-cert and --tls-key go together";
  // The pairing of certificate and key is checked first, so a loopback address with only one of
  // them is still refused.
  if (IsLoopbackAddress(options.Address)) return "";
#ifdef STORNO_NO_TLS
  return "listening on " + options.Address +
         ", which other machines reach, needs TLS, which this build does not have: listen on "
         "127.0.0.1";
#endif
  // The key need not be checked here: the first check already refused a certificate without it.
  if (options.TokenFile.empty() || options.TlsCert.empty())
    return "listening on " + options.Address +
           ", which other machines reach, needs --token-file and --tls-cert with --tls-key";
  return "";
}
