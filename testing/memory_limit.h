// A memory limit for tests of what happens when an allocation fails: set in a
// child process (a death test), whose address space it caps.
#pragma once

#include <cstddef>

namespace test_support {

// Whether LimitMemory works here: not on Windows, which has no such limit,
// and not under AddressSanitizer, which reserves far more address space than
// any limit a test would set.
bool MemoryLimitsWork();

// Leaves this process about headroom bytes to allocate: its address space
// (RLIMIT_AS) is capped at what it uses now, and the memory still free within
// it (a heap keeps what was freed) is taken, all but headroom. The taken
// memory is never given back: for a child that ends after the test. False
// when it could not.
bool LimitMemory(std::size_t headroom);

}  // namespace test_support
