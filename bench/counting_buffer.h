// Output that is counted and dropped, as cheaply as a stream can, as standard
// output to a pipe costs a listing little: a string stream growing to tens of
// megabytes would time its own copies and page faults instead.
#pragma once

#include <cstdint>
#include <streambuf>

namespace bench {

class CountingBuffer : public std::streambuf {
 public:
  std::int64_t bytes = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize count) override {
    bytes += count;
    return count;
  }
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) ++bytes;
    return traits_type::not_eof(c);
  }
};

}  // namespace bench
