#pragma once

#include <optional>
#include <string>
#include <string_view>

// The bearer token callers must present: read from its file (the first line, blanks around it
// left out); nothing when the file cannot be read or holds no token, with the reason.
std::optional<std::string> ReadAccessToken(const std::string& path, std::string& error);

// The value of an Authorization header carries exactly this token ("Bearer <token>"). The
// comparison takes the same time wherever the two differ, and whatever their lengths.
bool BearerMatches(std::string_view header, std::string_view token);
