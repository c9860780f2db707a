#pragma once

#include <cstdio>
#include <memory>
#include <string>

// Three temporary files standing in for standard output, error and input of a command run.
struct Streams {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out{std::tmpfile(), &std::fclose};
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> err{std::tmpfile(), &std::fclose};
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in{std::tmpfile(), &std::fclose};

  static std::string Contents(std::FILE* f) {
    std::rewind(f);
    std::string text;
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) text += static_cast<char>(c);
    return text;
  }
  // What the input will read.
  void Input(const std::string& text) {
    std::fputs(text.c_str(), in.get());
    std::rewind(in.get());
  }
};
