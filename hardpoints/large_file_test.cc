// A mesh file of 2 GiB or more lies outside the image's 32-bit sizes: the
// document must refuse it without trying to hold it. Sparse files cost no
// disk; replacing operator new shows the largest request the load made.
// Its own test program, since the replacement is process-wide.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "hardpoints/hardpoint_document.h"
#include "testing/iff_bytes.h"
#include "testing/scratch_dir.h"

namespace {

std::atomic<std::size_t> largestRequest{0};

void* Allocate(std::size_t size) {
  std::size_t seen = largestRequest.load();
  while (size > seen && !largestRequest.compare_exchange_weak(seen, size)) {
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;

// A small valid mesh: FORM "DETA" holding an empty FORM "HARD".
const std::string kMesh = test_support::Form("DETA", test_support::Form("HARD", ""));

TEST(LargeFileTest, FileOf2GiBOrMoreIsRefusedWithoutBeingRead) {
  const test_support::ScratchDir dir;
  const fs::path path = dir / "large.iff";
  constexpr std::uint64_t k2GiB = std::uint64_t{1} << 31;
  // The last size's low 32 bits are those of the small mesh itself: taking
  // only the low bits of the size would load it as that mesh.
  for (const std::uint64_t size : {k2GiB, k2GiB + kMesh.size(), (k2GiB << 1) + kMesh.size()}) {
    SCOPED_TRACE(size);
    std::ofstream(path, std::ios::binary).write(kMesh.data(), std::streamsize(kMesh.size()));
    fs::resize_file(path, size);

    HardpointTable table;
    std::vector<std::u16string> messages;
    HardpointDocument document(table, [&](const std::u16string& m) { messages.push_back(m); });
    largestRequest = 0;
    EXPECT_EQ(document.Load(path.u16string()).SystemError(), std::errc::file_too_large);
    EXPECT_LT(largestRequest.load(), std::size_t{64} << 20);
    EXPECT_EQ(messages, std::vector<std::u16string>{u"Failed to open file"});
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(document.Reader().Capacity(), 0);
  }
}

}  // namespace
