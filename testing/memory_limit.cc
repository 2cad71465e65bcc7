#include "testing/memory_limit.h"

#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace test_support {

bool MemoryLimitsWork() {
#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return false;
#else
  return true;
#endif
#else
  return true;
#endif
}

bool LimitMemory([[maybe_unused]] std::size_t headroom) {
#ifdef _WIN32
  return false;
#else
#ifdef __GLIBC__
  // Large blocks each get a mapping of their own, so that a block given back
  // below returns its address space (the threshold otherwise follows what
  // was freed, and large blocks stay in the heap).
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
#endif
  // VmSize: the address space in use, in kB.
  std::ifstream status("/proc/self/status");
  std::size_t used = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmSize:", 0) == 0) used = std::stoul(line.substr(7)) * 1024;
  }
  if (used == 0) return false;
  const rlimit limit{rlim_t(used + headroom), rlim_t(used + headroom)};
  if (setrlimit(RLIMIT_AS, &limit) != 0) return false;
  // Everything allocatable, in smaller and smaller blocks kept in a list
  // through themselves (a list of its own would need memory), then the
  // largest blocks given back until headroom's worth is free.
  struct Taken {
    Taken* next;
    std::size_t size;
  };
  Taken* first = nullptr;
  Taken** end = &first;
  for (std::size_t block = std::size_t(1) << 20; block >= sizeof(Taken); block /= 2) {
    while (void* p = std::malloc(block)) {
      *end = new (p) Taken{nullptr, block};
      end = &(*end)->next;
    }
  }
  for (std::size_t freed = 0; freed < headroom && first != nullptr;) {
    Taken* given = first;
    first = given->next;
    freed += given->size;
    std::free(given);
  }
  // The rest stays taken for the life of the process.
  return true;
#endif
}

}  // namespace test_support
