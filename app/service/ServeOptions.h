#pragma once

#include <optional>
#include <string>

// How `storno serve` listens: the address and port, and what guards a service that other
// machines can reach (a bearer token from a file, TLS).
struct TServeOptions {
  std::string Address = "127.0.0.1";
  int Port = 8715;
  std::string TokenFile;  // empty: no token asked for (this machine only)
  std::string TlsCert, TlsKey;
};

// "ADDRESS:PORT" (an IPv6 address in brackets: "[::1]:8715"), the port 0 to 65535 (0: any free
// one); nothing for any other text.
std::optional<TServeOptions> ParseListen(const std::string& text);

// An address of this machine alone: 127.0.0.0/8, ::1 and "localhost".
bool IsLoopbackAddress(const std::string& address);

// Why the options cannot be used together ("" when they can): a certificate without its key or
// the other way round, or an address other machines reach without a token file and TLS.
std::string ServeOptionsProblem(const TServeOptions& options);
