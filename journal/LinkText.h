#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace journal {

// The first word of a command line: the characters up to the first space outside double quotes,
// the quotes themselves dropped.
std::string FirstWord(std::string_view commandLine);

// Lines joined as a text: each line followed by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);

// A text split into lines at CR LF, CR or LF; a final line break does not start another line,
// and an empty text has no lines.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace journal
