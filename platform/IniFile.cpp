#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace platform {
namespace {

// Letter case is folded for Latin and for the Cyrillic letters of cp1251, byte by byte.
unsigned char FoldCase(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDF) return static_cast<unsigned char>(c + 32);
  return c;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(static_cast<unsigned char>(a[i])) != FoldCase(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// One line of the file without its line end, and the line end as it stood.
struct Line {
  std::string text;
  std::string end;
};

std::vector<Line> SplitLines(const std::string& content) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < content.size()) {
    size_t nl = content.find('\n', pos);
    Line line;
    if (nl == std::string::npos) {
      line.text = content.substr(pos);
      pos = content.size();
    } else {
      size_t textEnd = (nl > pos && content[nl - 1] == '\r') ? nl - 1 : nl;
      line.text = content.substr(pos, textEnd - pos);
      line.end = content.substr(textEnd, nl + 1 - textEnd);
      pos = nl + 1;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// The whole file; false when it is missing or cannot be read to its end.
// A settings file is small; anything larger is not one (a link to a device, a runaway file).
constexpr off_t kMaxProfileBytes = 1 << 20;

// Opens path for reading when it is a regular file of a sane size. Opened without blocking, so
// that a FIFO in its place cannot hold the program; errno says why on failure (EINVAL: not a
// regular file, EFBIG: too large).
int OpenProfile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = EINVAL;
  } else if (st.st_size > kMaxProfileBytes) {
    error = EFBIG;
  }
  if (error == 0) return fd;
  ::close(fd);
  errno = error;
  return -1;
}

bool ReadWholeFile(const std::string& path, std::string& content) {
  const int fd = OpenProfile(path);
  if (fd < 0) return false;
  content.clear();
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0 && content.size() + static_cast<size_t>(n) > kMaxProfileBytes) {
      ::close(fd);
      errno = EFBIG;
      return false;
    }
    if (n > 0) {
      content.append(chunk, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return n == 0;
    }
  }
}

// "[name]" gives name; anything else is not a section header.
bool SectionName(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return false;
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  name = Trim(line.substr(1, close - 1));
  return true;
}

// "key = value" gives the trimmed key and value; a line without "=" is no entry.
bool Entry(std::string_view line, std::string_view& key, std::string_view& value) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  return true;
}

// A value enclosed in one pair of matching quotes is read without them.
std::string Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

// Index of the line that opens the section, or -1.
long FindSection(const std::vector<Line>& lines, const std::string& section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view name;
    if (SectionName(lines[i].text, name) && SameText(name, Trim(section)))
      return static_cast<long>(i);
  }
  return -1;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Replaces the file by a complete new one, so that a crash never leaves half a file. The file
// keeps its access mode, and a symbolic link keeps pointing at it.
bool WriteAtomically(const std::string& path, const std::string& content) {
  std::string target = path;
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists) {
    std::error_code ec;
    const auto resolved = std::filesystem::canonical(path, ec);
    if (ec) return false;
    target = resolved.string();
  }
  const std::string temp = target + ".tmp" + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = (!exists || ::fchmod(fd, st.st_mode & 07777) == 0) && WriteAll(fd, content) &&
            ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

bool HasLineBreak(const std::string& s) {
  return s.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

std::string ProfileFileProblem(const std::string& path) {
  const int fd = OpenProfile(path);
  if (fd >= 0) {
    ::close(fd);
    return "";
  }
  if (errno == ENOENT) return "";
  if (errno == EINVAL) return "not a regular file";
  if (errno == EFBIG) return "larger than 1 MiB";
  return std::strerror(errno);
}

std::string ReadProfileString(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& defaultValue) {
  std::string content;
  if (!ReadWholeFile(path, content)) return defaultValue;
  const std::vector<Line> lines = SplitLines(content);
  long start = FindSection(lines, section);
  if (start < 0) return defaultValue;
  for (size_t i = static_cast<size_t>(start) + 1; i < lines.size(); ++i) {
    std::string_view name, k, v;
    if (SectionName(lines[i].text, name)) break;
    if (Entry(lines[i].text, k, v) && SameText(k, Trim(key))) return Unquote(v);
  }
  return defaultValue;
}

bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value) {
  // A line break would end the entry early and let the rest stand as lines of their own.
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  // A file that is there but cannot be read is left alone rather than replaced by one key.
  std::string content;
  if (!ReadWholeFile(path, content) && errno != ENOENT) return false;
  std::vector<Line> lines = SplitLines(content);
  const std::string newline =
      content.find('\n') == std::string::npos || content.find("\r\n") != std::string::npos ? "\r\n"
                                                                                           : "\n";
  const std::string entry = std::string(Trim(key)) + "=" + value;
  if (!lines.empty() && lines.back().end.empty()) lines.back().end = newline;

  long start = FindSection(lines, section);
  if (start < 0) {
    std::string header = "[";
    header += Trim(section);
    header += ']';
    lines.push_back({header, newline});
    lines.push_back({entry, newline});
  } else {
    size_t insertAt = static_cast<size_t>(start) + 1;
    bool replaced = false;
    for (size_t i = insertAt; i < lines.size(); ++i) {
      std::string_view name, k, v;
      if (SectionName(lines[i].text, name)) break;
      if (Entry(lines[i].text, k, v) && SameText(k, Trim(key))) {
        lines[i].text = entry;
        replaced = true;
        break;
      }
      if (!Trim(lines[i].text).empty()) insertAt = i + 1;
    }
    if (!replaced) lines.insert(lines.begin() + static_cast<long>(insertAt), {entry, newline});
  }
  std::string out;
  out.reserve(content.size() + entry.size() + 16);
  for (const Line& l : lines) out += l.text + l.end;
  return WriteAtomically(path, out);
}

}  // namespace platform
