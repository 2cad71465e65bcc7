/*
 * Two separate readings of the same bytes, sharing only the big-endian reader. The strict one
 * recurses through FORMs and builds a tree, giving up at the first broken rule. The lenient one
 * builds no tree: it finds one FORM, searches inside that for a second, then lists the elements it
 * holds. Both keep positions in 64 bits, so adding a stored length to an offset cannot overflow
 * before it is compared with the end.
 */
#include "fuzz/iff_check.h"

namespace {

constexpr int kMaxNestedForms = 31;

bool ParseLevel(std::span<const std::uint8_t> bytes, std::int64_t begin, std::int64_t end,
                int depth, std::vector<CheckedElement>& out) {
  std::int64_t pos = begin;
  while (pos < end) {
    if (pos + 8 > end) return false;
    CheckedElement e;
    e.id = IffTag(ReadBigEndian32(bytes, pos));
    e.length = ReadBigEndian32(bytes, pos + 4);
    if (e.length < 0 || e.length % 2 != 0 || pos + 8 + e.length > end) return false;
    e.isForm = e.id == kFormTag;
    if (e.isForm) {
      // The type counts towards the length, so a FORM of length 4 is valid and has no children.
      // Checking this first also keeps the read of the type inside the element.
      if (e.length < 4 || depth + 1 > kMaxNestedForms) return false;
      e.type = IffTag(ReadBigEndian32(bytes, pos + 8));
      e.dataOffset = std::int32_t(pos + 12);
      if (!ParseLevel(bytes, pos + 12, pos + 8 + e.length, depth + 1, e.children)) return false;
    } else {
      e.dataOffset = std::int32_t(pos + 8);
    }
    out.push_back(std::move(e));
    pos += 8 + std::int64_t{e.length};
  }
  return pos == end;
}

// Finds the first FORM of the type in [begin, end), stepping as the loader
// does; false when a header on the way does not fit.
bool FindLenient(std::span<const std::uint8_t> bytes, std::int64_t begin, std::int64_t end,
                 IffTag type, std::int64_t& formAt, std::int64_t& formEnd) {
  for (std::int64_t pos = begin; pos < end;) {
    if (pos + 8 > end) return false;
    const std::int64_t length = ReadBigEndian32(bytes, pos + 4);
    if (length < 0 || pos + 8 + length > end) return false;
    if (IffTag(ReadBigEndian32(bytes, pos)) == kFormTag) {
      if (length < 4) return false;
      if (IffTag(ReadBigEndian32(bytes, pos + 8)) == type) {
        formAt = pos;
        formEnd = pos + 8 + length;
        return true;
      }
    }
    // A FORM of another type is stepped over whole, never searched. An element of length 5 at 0
    // puts the next at 14.
    pos += 8 + length + (length & 1);
  }
  return false;
}

}  // namespace

std::int32_t ReadBigEndian32(std::span<const std::uint8_t> bytes, std::int64_t offset) {
  // Does no bounds check: callers first make sure the bytes are there. A top byte of 0x80 or more
  // gives a negative number, which they reject as a length.
  const std::uint8_t* p = bytes.data() + offset;
  return std::int32_t(std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 |
                      std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]));
}

bool ParseWrittenIff(std::span<const std::uint8_t> bytes, std::vector<CheckedElement>& top) {
  top.clear();
  return ParseLevel(bytes, 0, std::int64_t(bytes.size()), 0, top);
}

bool LocateHardpointChunks(std::span<const std::uint8_t> bytes, std::vector<ChunkData>& chunks) {
  chunks.clear();
  std::int64_t deta = 0, detaEnd = 0, hard = 0, hardEnd = 0;
  if (!FindLenient(bytes, 0, std::int64_t(bytes.size()), MakeIffTag("DETA"), deta, detaEnd) ||
      !FindLenient(bytes, deta + 12, detaEnd, MakeIffTag("HARD"), hard, hardEnd)) {
    return false;
  }
  for (std::int64_t pos = hard + 12; pos < hardEnd;) {
    if (pos + 8 > hardEnd) return false;
    const std::int64_t length = ReadBigEndian32(bytes, pos + 4);
    if (length < 0 || pos + 8 + length > hardEnd) return false;
    // A FORM in here is listed like a chunk, its data starting at its type. Entries added before a
    // bad header stay in the list when the result is false.
    chunks.push_back({std::int32_t(pos + 8), std::int32_t(length)});
    pos += 8 + length + (length & 1);
  }
  return true;
}
