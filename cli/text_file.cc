#include "cli/text_file.h"

#include <fstream>

#include "cli/argument_path.h"
#include "hardpoints/hardpoint_document.h"
#include "hardpoints/utf.h"

namespace {

// The document's own words for a file that cannot be read.
Failure CannotOpen() { return Failure{ToUtf8(kCannotOpenMessage)}; }

}  // namespace

Result<std::string> ReadTextFile(const std::string& path, std::size_t maxBytes) {
  std::ifstream in(ArgumentPath(path), std::ios::binary);
  if (!in) return CannotOpen();
  return ReadStream(in, maxBytes);
}

Result<std::string> ReadStream(std::istream& in, std::size_t maxBytes) {
  std::string content;
  char block[65536];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    content.append(block, static_cast<std::size_t>(in.gcount()));
    if (content.size() > maxBytes) return CannotOpen();
  }
  if (in.bad()) return CannotOpen();
  return content;
}
