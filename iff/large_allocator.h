// An allocator for containers that run to megabytes (a file's hardpoint
// records, the view's items, the command line's working lists): their room
// comes from AllocateLargeBytes, so a buffer filled once costs a few faults
// in huge pages where small pages cost one every 4 KB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "iff/file_io.h"

template <class T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <class U>
  LargeAllocator(const LargeAllocator<U>&) {}
  // Throws as std::allocator does, for a container cannot be told otherwise:
  // the layers that return a Status catch it where it happens (a load, a
  // copy), and the commands what is left, so it never ends the program.
  T* allocate(std::size_t n) {
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    std::uint8_t* bytes = AllocateLargeBytes(n * sizeof(T));
    if (bytes == nullptr) throw std::bad_alloc();
    return reinterpret_cast<T*>(bytes);
  }
  void deallocate(T* p, std::size_t) { ReleaseLargeBytes(reinterpret_cast<std::uint8_t*>(p)); }
  template <class U>
  bool operator==(const LargeAllocator<U>&) const {
    return true;
  }
};

template <class T>
using LargeVector = std::vector<T, LargeAllocator<T>>;
using LargeText = std::basic_string<char, std::char_traits<char>, LargeAllocator<char>>;
