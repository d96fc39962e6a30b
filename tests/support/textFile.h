// Small text helpers the tests share: a whole file as bytes, and whether a text holds a piece.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace tovaluTest {

// The file's bytes (empty when it cannot be read).
inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline bool contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

}  // namespace tovaluTest
