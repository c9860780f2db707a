/*
 * Checks each request's Host, then its page origin, then its body type against the settings in
 * TRequestGuard, and returns the first refusal. Every comparison goes through Lower, so names and
 * origins match regardless of case. It also offers two small parsers, for receipt numbers and
 * settings lists.
 */
#include "app/service/RequestGuard.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // Each char goes through unsigned char, so bytes above 127 are valid input to std::tolower.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // Trims spaces and tabs only; an all-blank text gives an empty view.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The host of a Host header without its port: "[::1]:8715" -> "::1", "till-1:8715" -> "till-1".
std::string HostName(std::string_view host) {
  if (!host.empty() && host.front() == '[') {
    const auto close = host.find(']');
    // An unclosed bracket gives an empty host, which HostAllowed refuses.
    return close == std::string_view::npos ? std::string() : Lower(host.substr(1, close - 1));
  }
  // With no colon, substr takes the whole text.
  const auto colon = host.find(':');
  return Lower(host.substr(0, colon));
}

bool IsAddressLiteral(const std::string& host) {
  return !host.empty() && (host.find_first_not_of("0123456789.") == std::string::npos ||
                           host.find(':') != std::string::npos);
}

bool Listed(const std::vector<std::string>& list, const std::string& lowered) {
  return std::any_of(list.begin(), list.end(),
                     [&](const std::string& entry) { return Lower(entry) == lowered; });
}

bool HostAllowed(const TRequestGuard& guard, std::string_view header) {
  const std::string host = HostName(header);
  if (host.empty()) return false;
  const std::string listen = Lower(guard.ListenAddress);
  if (host == listen || host == "localhost" || Listed(guard.Hosts, host)) return true;
  // Listening on every address, any of the machine's addresses names it; a rebinding page
  // always comes by a name, never by an address.
  return (listen == "0.0.0.0" || listen == "::") && IsAddressLiteral(host);
}

bool IsJson(std::string_view contentType) {
  // Only the media type before any parameter counts: " Application/JSON; charset=utf-8" passes.
  return Lower(Trimmed(contentType.substr(0, contentType.find(';')))) == "application/json";
}

}  // namespace

bool IsTrustedOrigin(const TRequestGuard& guard, std::string_view origin) {
  return Listed(guard.Origins, Lower(Trimmed(origin)));
}

std::optional<TServiceError> GuardRequest(const TRequestGuard& guard,
                                          const TGuardedRequest& request) {
  if (!HostAllowed(guard, request.Host))
    return ServiceError("misdirected_request",
                        "the Host header names no address of this service: " + request.Host);
  const bool fromPage =
      request.Origin.has_value() || (request.FetchSite && Lower(*request.FetchSite) != "none");
  // A page request that carries Sec-Fetch-Site but no Origin is refused, as there is no origin to
  // check.
  if (fromPage && !(request.Origin && IsTrustedOrigin(guard, *request.Origin)))
    return ServiceError("forbidden_origin", "requests from web pages are refused (origin " +
                                                request.Origin.value_or("not given") + ")");
  // Checked last, and only when a body came.
  if (request.HasBody && !IsJson(request.ContentType))
    return ServiceError("unsupported_media_type",
                        "a request body must be application/json, not " +
                            (request.ContentType.empty() ? "unnamed" : request.ContentType));
  return std::nullopt;
}

bool IsPlainNumber(std::string_view text) {
  // At most ten digits, with no sign and no leading zero: "42" passes, while "0", "042" and "+5"
  // do not.
  return !text.empty() && text.size() <= 10 && text.front() != '0' &&
         text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Example: " a, ,b," gives "a" and "b".
std::vector<std::string> SplitList(std::string_view text) {
  std::vector<std::string> entries;
  while (!text.empty()) {
    const auto comma = text.find(',');
    const std::string_view entry = Trimmed(text.substr(0, comma));
    if (!entry.empty()) entries.emplace_back(entry);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return entries;
}
