// Standard input and output as the commands read and write them: straight
// through the descriptors, so that a failure keeps the system's cause (a
// stream of the library keeps only that something failed), a non-blocking
// descriptor is waited for as the shell's tools wait for it, and one that
// was closed says so.
#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

#include "base/status.h"

class DescriptorInput : public std::streambuf {
 public:
  // closed: the program was started without this descriptor.
  explicit DescriptorInput(int descriptor, bool closed = false);
  // Success until a read failed; then Cause::CannotRead with the cause.
  Status Failure() const;

 protected:
  int_type underflow() override;

 private:
  int fd;
  bool wasClosed;
  std::error_code error;
  std::vector<char> block;
};

class DescriptorOutput : public std::streambuf {
 public:
  explicit DescriptorOutput(int descriptor, bool closed = false);
  ~DescriptorOutput() override;
  // Opens a file that is written as a stream (IsStreamFile: a pipe, a
  // terminal, a device), its descriptor closed with the object:
  // Cause::CannotWrite with the system's error when it cannot be opened.
  static Result<std::unique_ptr<DescriptorOutput>> Open(const std::string& path);
  // The first failure's cause; empty while every write arrived.
  std::error_code Error() const { return error; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;

 private:
  bool Put(const char* data, std::size_t count);
  bool Drain();
  int fd;
  bool owned = false;
  std::error_code error;
  std::vector<char> block;
};

// The failure of the read behind in, when its source is a DescriptorInput
// that failed; success for every other stream.
Status StreamFailure(const std::istream& in);

// Whether a path names a file written as a stream rather than replaced: a
// pipe, a terminal or another character device, a socket (-o /dev/stdout).
bool IsStreamFile(const std::string& path);
