// Building a new image front to back. Every write is checked against the
// capacity first: a refused write changes no byte and marks the image.
#include <algorithm>
#include <cstring>
#include <new>

#include "iff/byte_order.h"
#include "iff/file_io.h"
#include "iff/iff_image.h"

namespace {
// A writer's first buffer; small files never need another.
constexpr std::int64_t kFirstBuffer = 64 * 1024;
}  // namespace

std::errc IffImage::MakeRoom(std::int64_t offset, std::int64_t count) {
  if (offset < 0 || count < 0) return std::errc::invalid_argument;
  if (offset + count > capacity || levels[0].size + count > capacity)
    return std::errc::value_too_large;
  // Writes go at or before the end of the root, which grows by count.
  const std::int64_t end = std::max(offset + count, std::int64_t(levels[0].size) + count);
  if (end <= held) return {};
  // Doubling keeps the copying linear in the bytes written; when the double
  // is not there, exactly what is needed may still be.
  const std::int64_t doubled =
      std::min<std::int64_t>(capacity, std::max({end, std::int64_t(held) * 2, kFirstBuffer}));
  if (Grow(doubled) || (doubled > end && Grow(end))) return {};
  return std::errc::not_enough_memory;
}

bool IffImage::Reserve(std::int32_t bytes) {
  const std::int64_t wanted = std::min<std::int64_t>(capacity, bytes);
  return wanted <= held || Grow(wanted);
}

// A buffer of `grown` bytes holding what was written, zero-filled beyond it as
// a buffer of the whole capacity would be.
bool IffImage::Grow(std::int64_t grown) {
  std::unique_ptr<std::uint8_t[], void (*)(std::uint8_t*)> bigger(
      AllocateZeroedBytes(std::size_t(grown)), ReleaseLargeBytes);
  if (!bigger) return false;
  if (held > 0) std::memcpy(bigger.get(), buffer.get(), std::size_t(held));
  buffer = std::move(bigger);
  held = std::int32_t(grown);
  return true;
}

void IffImage::GrowOpenLevels(std::int32_t delta) {
  levels[0].size += delta;
  for (std::int32_t i = 1; i <= depth; ++i) {
    levels[i].size += delta;
    StoreBigEndian32(buffer.get() + levels[i].start + 4,
                     std::uint32_t(levels[i].size - kIffHeaderSize));
  }
}

bool IffImage::PushForm(IffTag type) {
  const std::int32_t d = depth;
  const std::int64_t p = std::int64_t(levels[d].start) + levels[d].cursor;
  if (overflowed) return false;
  const std::errc room =
      d + 1 >= kLevelCount ? std::errc::invalid_argument : MakeRoom(p, kIffFormHeaderSize);
  if (room != std::errc{}) {
    Refuse(room);
    return false;
  }
  levels[d + 1] = {std::int32_t(p), 0, 0};
  ++depth;
  GrowOpenLevels(kIffFormHeaderSize);
  StoreBigEndian32(buffer.get() + p, kFormTag);
  StoreBigEndian32(buffer.get() + p + kIffHeaderSize, type);
  levels[depth].cursor = kIffFormHeaderSize;
  chunkHeaderPos = 0;
  return true;
}

void IffImage::BeginChunk(IffTag id) { AppendChunk(id, 0); }

void IffImage::AppendData(const void* data, std::int32_t count) {
  if (count == 0) return;
  IffLevel& level = levels[depth];
  const std::int32_t headerPos = chunkHeaderPos;
  const std::int64_t h = std::int64_t(level.start) + headerPos;
  bool refused = overflowed || count < 0 || data == nullptr ||
                 headerPos < (depth > 0 ? kIffFormHeaderSize : 0) || h + kIffHeaderSize > held;
  std::int32_t c = 0;
  if (!refused) {
    // The chunk begun last must still be the last element of this level.
    c = std::int32_t(LoadBigEndian32(buffer.get() + h + 4));
    refused = LoadBigEndian32(buffer.get() + h) == kFormTag || c < 0 || (c & 1) != 0 ||
              std::int64_t(headerPos) + kIffHeaderSize + c != level.cursor;
  }
  const std::int64_t s = std::int64_t(c) + count;
  const std::int64_t length = s + (s & 1);
  if (overflowed) return;
  const std::errc room =
      refused ? std::errc::invalid_argument : MakeRoom(h + kIffHeaderSize + c, length - c);
  if (room != std::errc{}) {
    Refuse(room);
    return;
  }
  GrowOpenLevels(std::int32_t(length - c));
  StoreBigEndian32(buffer.get() + h + 4, std::uint32_t(length));
  std::memmove(buffer.get() + h + kIffHeaderSize + c, data, std::size_t(count));
  if (s & 1) buffer[h + kIffHeaderSize + s] = 0;
  level.cursor = headerPos + kIffHeaderSize + std::int32_t(length);
}

std::uint8_t* IffImage::AppendChunk(IffTag id, std::int32_t count) {
  IffLevel& level = levels[depth];
  const std::int64_t p = std::int64_t(level.start) + level.cursor;
  const std::int64_t length = std::int64_t(count) + (count & 1);
  // A chunk called "FORM" would read back as a broken FORM.
  if (overflowed) return nullptr;
  const std::errc room = id == kFormTag || count < 0 ? std::errc::invalid_argument
                                                     : MakeRoom(p, kIffHeaderSize + length);
  if (room != std::errc{}) {
    Refuse(room);
    return nullptr;
  }
  GrowOpenLevels(std::int32_t(kIffHeaderSize + length));
  std::uint8_t* header = buffer.get() + p;
  StoreBigEndian32(header, id);
  StoreBigEndian32(header + 4, std::uint32_t(length));
  if (count & 1) header[kIffHeaderSize + count] = 0;
  chunkHeaderPos = level.cursor;
  level.cursor += std::int32_t(kIffHeaderSize + length);
  return header + kIffHeaderSize;
}
