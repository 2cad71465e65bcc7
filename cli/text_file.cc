#include "cli/text_file.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "cli/argument_path.h"
#include "cli/message_text.h"
#include "cli/standard_streams.h"

namespace {

// Not "cannot open": the file is there, and the limit is what refuses it.
Failure TooLarge(std::uintmax_t size, std::size_t maxBytes) {
  std::string sizeText = size ? Thousands(std::int64_t(size)) + " bytes; " : "";
  return Failure{"Table is too large (" + sizeText + "the limit is " +
                 Thousands(std::int64_t(maxBytes)) + (size ? ")" : " bytes)")};
}

}  // namespace

Result<std::string> ReadTextFile(const std::string& path, std::size_t maxBytes) {
  // The stream opens the file with the C library, which leaves the cause in
  // errno.
  errno = 0;
  std::ifstream in(ArgumentPath(path), std::ios::binary);
  if (!in)
    return Result<std::string>(Cause::CannotRead, std::error_code(errno, std::generic_category()));
  // A regular file too large is refused before it is read.
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(ArgumentPath(path), error);
  if (!error && size > maxBytes) return TooLarge(size, maxBytes);
  return ReadStream(in, maxBytes);
}

Result<std::string> ReadStream(std::istream& in, std::size_t maxBytes) {
  std::string content;
  char block[65536];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    content.append(block, static_cast<std::size_t>(in.gcount()));
    if (content.size() > maxBytes) return TooLarge(0, maxBytes);
  }
  // The end of the stream, or a read that failed (a non-blocking input is
  // waited for, not taken as ended).
  if (Status failed = StreamFailure(in); !failed) return failed;
  return content;
}

TextFileOutput::Buffer::Buffer(FileReplacement& target)
    : replacement(target), block(std::size_t(1) << 16) {
  setp(block.data(), block.data() + block.size());
}

bool TextFileOutput::Buffer::Drain() {
  const std::size_t count = std::size_t(pptr() - pbase());
  setp(block.data(), block.data() + block.size());
  return bool(replacement.Append(block.data(), count));
}

TextFileOutput::Buffer::int_type TextFileOutput::Buffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int TextFileOutput::Buffer::sync() { return Drain() ? 0 : -1; }

TextFileOutput::TextFileOutput() : buffer(replacement), stream(&buffer) {}

Status TextFileOutput::Open(const std::string& path) {
  if (IsStreamFile(path)) {
    // A pipe or a device (-o /dev/stdout) is written, not replaced.
    Result<std::unique_ptr<DescriptorOutput>> opened = DescriptorOutput::Open(path);
    if (!opened) return opened.AsStatus();
    direct = std::move(*opened);
    stream.rdbuf(direct.get());
    return Done{};
  }
  return replacement.PrepareStream(ArgumentPath(path));
}

Status TextFileOutput::Commit() {
  stream.flush();
  if (direct) return WriteStatus(direct->Error());
  // A failed piece is remembered by the replacement, which Commit reports.
  return replacement.Commit();
}
