// How the tool reads and writes what it does not own: standard input that
// is closed, non-blocking, failing or endless; standard output that is full
// or a pipe; files far larger than memory that are not meshes. Every case
// ends in a message with its cause, never in a wrong answer or an abort.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "cli/tool_fixture.h"

namespace {

using test_support::Chunk;
using test_support::Form;

constexpr long kSmallAddressSpace = 256l << 20;

// A file that is not a mesh is refused from its headers: under a memory
// limit far below its size, a whole read would fail for want of memory.
TEST_F(ToolTest, AFileThatIsNotAMeshIsRefusedFromItsFirstBytes) {
  if (!AddressSpaceLimitsWork()) GTEST_SKIP() << "no address space limit under the sanitizer";
  const std::uintmax_t size = 1900ull << 20;
  struct Case {
    const char* what;
    std::string head;  // then zeros to size, without the disk space
    std::uintmax_t tailAt = 0;
    std::string tail = {};  // at tailAt
  };
  const Case cases[] = {
      {"text", "hello world, this is not a mesh\n"},
      {"zeros: empty chunks to the end", ""},
      {"a FORM of another type over most of the file", std::string("FORM\x70\0\0\0GEOM", 12)},
      // The FORM DETA after the chunk's 1 GiB claims more than is left.
      {"a large chunk, then a FORM DETA running past the end", std::string("INFO\x40\0\0\0", 8),
       8 + 0x40000000, std::string("FORM\x7f\0\0\0DETA", 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = Make("big.bin", c.head);
    if (!c.tail.empty()) {
      fs::resize_file(file, c.tailAt);
      std::FILE* out = std::fopen(file.c_str(), "ab");
      ASSERT_NE(out, nullptr);
      std::fwrite(c.tail.data(), 1, c.tail.size(), out);
      std::fclose(out);
    }
    fs::resize_file(file, size);
    ToolEnvironment limited;
    limited.addressSpaceLimit = kSmallAddressSpace;
    const ToolRun run = RunTool({"list", file}, limited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "hardpoints: " + file + ": File is not a DETA mesh\n");
  }
}

}  // namespace
