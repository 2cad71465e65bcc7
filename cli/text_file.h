// The tool's own text files (tables): whole-file reading, and writing as a
// stream through the writer every file the project writes goes through
// (iff/file_io.h).
#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "base/status.h"
#include "cli/standard_streams.h"
#include "iff/file_io.h"

// The file's bytes; a failure when it cannot be read or is larger than
// maxBytes (a message of its own, with the limit).
Result<std::string> ReadTextFile(const std::string& path, std::size_t maxBytes);
// The same for a whole stream (standard input).
Result<std::string> ReadStream(std::istream& in, std::size_t maxBytes);

// A text file written as it is made, so that a large table never sits in
// memory whole: the text goes into the new file as the stream fills, and
// nothing on disk changes until Commit puts it in place. A pipe or a device
// (IsStreamFile) is written as the text is made instead.
class TextFileOutput {
 public:
  TextFileOutput();
  TextFileOutput(const TextFileOutput&) = delete;
  TextFileOutput& operator=(const TextFileOutput&) = delete;

  Status Open(const std::string& path);
  std::ostream& Stream() { return stream; }
  // Flushes the stream and replaces the file; the first failure of any
  // write, if there was one.
  Status Commit();

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(FileReplacement& target);

   protected:
    int_type overflow(int_type c) override;
    int sync() override;

   private:
    bool Drain();
    FileReplacement& replacement;
    std::vector<char> block;
  };

  FileReplacement replacement;
  Buffer buffer;
  std::unique_ptr<DescriptorOutput> direct;  // for a file written as a stream
  std::ostream stream;
};
