#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/service/ErrorCatalogue.h"

// Who may talk to the service: programs, never web pages. A page the cashier opens on the till
// can make the browser send a form to the service (a text/plain body needs no script) or, after
// rebinding a name of its own to this machine, read the answers; the browser then says so in
// Origin and Sec-Fetch-Site, and names the page's host in Host. The settings may list the names
// the service is reached by (a till's name in the shop's network) and the origins of pages that
// are trusted after all.
struct TRequestGuard {
  std::string ListenAddress;         // the address the service listens on
  std::vector<std::string> Hosts;    // further names of this machine ([SERVICE] Hosts)
  std::vector<std::string> Origins;  // trusted page origins ([SERVICE] Origins)
};

// What the guard reads of a request.
struct TGuardedRequest {
  std::string Method;
  std::string Host;  // the Host header ("" when none)
  std::optional<std::string> Origin;
  std::optional<std::string> FetchSite;  // Sec-Fetch-Site
  std::string ContentType;
  bool HasBody = false;
};

// The refusal of a request the guard does not let through: 421 for a Host that names no
// address of the service, 403 for a page's request from an origin not listed, 415 for a body
// that is not JSON. Nothing when the request may go on.
std::optional<TServiceError> GuardRequest(const TRequestGuard& guard,
                                          const TGuardedRequest& request);

// The origin may read the answers (it is listed): the CORS header to send then.
bool IsTrustedOrigin(const TRequestGuard& guard, std::string_view origin);

// A receipt number as the path and the query carry it: digits, no sign, no leading zero.
bool IsPlainNumber(std::string_view text);

// A comma-separated settings list, blanks around each entry left out, empty entries dropped.
std::vector<std::string> SplitList(std::string_view text);
