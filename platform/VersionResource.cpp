#include "platform/VersionResource.h"

#include <elf.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace platform {
namespace {

// Reads `size` bytes at `offset`; false when the file is shorter.
bool ReadAt(std::ifstream& in, uint64_t offset, void* out, size_t size) {
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
  return static_cast<size_t>(in.gcount()) == size;
}

// The contents of the named section of a 64-bit little-endian ELF file; false when the file is
// not one or has no such section. Every offset and size read from the file is checked against the
// file's length, so a damaged file cannot make this read wildly.
bool ReadElfSection(const std::string& path, const char* wanted, std::string& contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  if (end < 0) return false;
  const auto fileSize = static_cast<uint64_t>(end);
  Elf64_Ehdr eh{};
  if (!ReadAt(in, 0, &eh, sizeof eh)) return false;
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64)
    return false;
  if (eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shstrndx >= eh.e_shnum) return false;
  auto header = [&](uint64_t index, Elf64_Shdr& sh) {
    return ReadAt(in, eh.e_shoff + index * sizeof(Elf64_Shdr), &sh, sizeof sh);
  };
  Elf64_Shdr names{};
  if (!header(eh.e_shstrndx, names) || names.sh_offset > fileSize ||
      names.sh_size > fileSize - names.sh_offset)
    return false;
  std::string nameTable(names.sh_size, '\0');
  if (!ReadAt(in, names.sh_offset, nameTable.data(), nameTable.size())) return false;
  for (uint64_t i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr sh{};
    if (!header(i, sh)) return false;
    if (sh.sh_name >= nameTable.size() || std::strcmp(nameTable.c_str() + sh.sh_name, wanted) != 0)
      continue;
    if (sh.sh_type == SHT_NOBITS || sh.sh_offset > fileSize || sh.sh_size > fileSize - sh.sh_offset)
      return false;
    contents.assign(sh.sh_size, '\0');
    return ReadAt(in, sh.sh_offset, contents.data(), contents.size());
  }
  return false;
}

}  // namespace

std::string ReadVersionResource(const std::string& path) {
  std::string contents;
  if (!ReadElfSection(path, kVersionSectionName, contents)) return "";
  // The section holds the text and its terminating NUL.
  return contents.substr(0, contents.find('\0'));
}

std::string RunningExecutablePath() {
  std::vector<char> buffer(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return "";
  return std::string(buffer.data(), static_cast<size_t>(n));
}

}  // namespace platform
