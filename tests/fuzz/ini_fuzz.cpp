// The settings file reader and writer on any file content. The input is
//   section NUL key NUL value NUL file-bytes
// (missing parts take the program's own names): the file bytes become a settings file in a
// temporary directory, the key is written into it, and keys are read before and after.
//
// Findings: a crash; a write of a section, key or value with a line break that is not refused or
// that changes the file; and, for plain names and a plain value, a write that succeeds but does
// not read back, or that changes what another key reads.
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/IniFile.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// One directory for the whole run, removed at its end; in memory when the machine has such a
// directory, because every write ends with an fsync that costs milliseconds on a disk.
const std::string& SettingsPath() {
  static const std::string path = [] {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::string dir = (base / "storno-ini-fuzz-XXXXXX").string();
    Check(::mkdtemp(dir.data()) != nullptr);
    static const std::string kept = dir;
    std::atexit([] { std::filesystem::remove_all(kept); });
    return dir + "/storno.ini";
  }();
  return path;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool HasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

// Letters, digits and underscores: a name whose entry no other text of a line can be taken for.
bool PlainName(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s) {
    if (!std::isalnum(c) && c != '_') return false;
  }
  return true;
}

// Printable ASCII without quotes, no blank at either end: read back exactly as written.
bool PlainValue(std::string_view s) {
  if (!s.empty() && (s.front() == ' ' || s.back() == ' ')) return false;
  for (unsigned char c : s) {
    if (c < 0x20 || c > 0x7E || c == '"' || c == '\'') return false;
  }
  return true;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

struct Probe {
  std::string section;
  std::string key;
  std::string before;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string parts[3] = {"COMMUNICATION", "COMPORT", "COM3"};
  for (std::string& part : parts) {
    size_t nul = input.find('\0');
    if (nul == std::string_view::npos) break;
    part = std::string(input.substr(0, nul));
    input.remove_prefix(nul + 1);
  }
  const std::string& section = parts[0];
  const std::string& key = parts[1];
  const std::string& value = parts[2];
  const std::string& path = SettingsPath();
  std::ofstream(path, std::ios::binary | std::ios::trunc) << input;

  const std::string kDefault = "\x01 none";
  std::vector<Probe> probes = {{section, key, ""},
                               {"COMMUNICATION", "COMPORT", ""},
                               {"OTHER", "OPENCASHDRW", ""},
                               {"other", "eRecieptNo_Text", ""},
                               {"OTHER", "NormPos", ""}};
  for (Probe& p : probes) p.before = platform::ReadProfileString(path, p.section, p.key, kDefault);

  const std::string file = ReadAll(path);
  bool written = platform::WriteProfileString(path, section, key, value);
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) {
    Check(!written && ReadAll(path) == file);
    return 0;
  }
  if (!written || !PlainName(section) || !PlainName(key) || !PlainValue(value)) return 0;
  Check(platform::ReadProfileString(path, section, key, kDefault) == value);
  for (const Probe& p : probes) {
    if (SameName(p.section, section) && SameName(p.key, key)) continue;
    Check(platform::ReadProfileString(path, p.section, p.key, kDefault) == p.before);
  }
  return 0;
}
