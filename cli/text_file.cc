#include "cli/text_file.h"

#include <fstream>

#include "cli/argument_path.h"

std::optional<std::string> ReadTextFile(const std::string& path, std::size_t maxBytes) {
  std::ifstream in(ArgumentPath(path), std::ios::binary);
  if (!in) return std::nullopt;
  return ReadStream(in, maxBytes);
}

std::optional<std::string> ReadStream(std::istream& in, std::size_t maxBytes) {
  std::string content;
  char block[65536];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    content.append(block, static_cast<std::size_t>(in.gcount()));
    if (content.size() > maxBytes) return std::nullopt;
  }
  if (in.bad()) return std::nullopt;
  return content;
}
