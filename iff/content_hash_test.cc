// The content fingerprint: the published FNV-1a values, and that any one
// changed bit shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "iff/content_hash.h"

namespace {

std::uint64_t HashOf(std::string_view text) {
  return ContentHash(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

TEST(ContentHash, GivesThePublishedFnv1a64Values) {
  const struct {
    std::string_view text;
    std::uint64_t hash;
  } cases[] = {
      {"", 0xcbf29ce484222325u},      {"a", 0xaf63dc4c8601ec8cu},
      {"b", 0xaf63df4c8601f1a5u},     {"fo", 0x08985907b541d342u},
      {"foo", 0xdcb27518fed9d577u},   {"foob", 0xdd120e790c2512afu},
      {"fooba", 0xcac165afa2fef40au}, {"foobar", 0x85944171f73967e8u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HashOf(c.text), c.hash);
  }
  // No bytes at all need no buffer.
  EXPECT_EQ(ContentHash(nullptr, 0), 0xcbf29ce484222325u);
}

// Every bit of every byte counts, the first and last byte's included, as does
// a byte's place: swapped bytes differ too.
TEST(ContentHash, AnyOneChangedBitChangesIt) {
  std::vector<std::uint8_t> bytes(37);
  for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = std::uint8_t(k * 7 + 0x80);
  const std::uint64_t original = ContentHash(bytes.data(), bytes.size());
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      SCOPED_TRACE(testing::Message() << "byte " << at << " bit " << bit);
      bytes[at] ^= std::uint8_t(1u << bit);
      EXPECT_NE(ContentHash(bytes.data(), bytes.size()), original);
      bytes[at] ^= std::uint8_t(1u << bit);
    }
  }
  EXPECT_EQ(ContentHash(bytes.data(), bytes.size()), original);
  std::swap(bytes[3], bytes[4]);
  EXPECT_NE(ContentHash(bytes.data(), bytes.size()), original);
}

}  // namespace
