// Reading navigation over a loaded image. Lengths come from the file and are
// untrusted: every element is checked to fit in its level before it is used.
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "iff/byte_order.h"
#include "iff/iff_image.h"

namespace {

// The big-endian field at offset, or 0 when it does not lie in the buffer.
std::uint32_t FieldAt(const std::uint8_t* buffer, std::int32_t held, std::int64_t offset) {
  if (offset < 0 || offset + 4 > held) return 0;
  return LoadBigEndian32(buffer + offset);
}

}  // namespace

bool IffImage::ElementAtCursor(Element& element) const {
  const IffLevel& level = levels[depth];
  if (level.cursor >= level.size) return false;
  const std::int64_t offset = std::int64_t(level.start) + level.cursor;
  const std::int64_t end = std::min<std::int64_t>(std::int64_t(level.start) + level.size, held);
  if (level.cursor < 0 || offset + kIffHeaderSize > end) {
    damaged = true;
    return false;
  }
  const std::uint8_t* header = buffer.get() + offset;
  const auto length = std::int32_t(LoadBigEndian32(header + 4));
  const bool form = LoadBigEndian32(header) == kFormTag;
  // A FORM that would open a 32nd level cannot be walked: it ends its level
  // rather than let a walk go on as if it had been entered.
  if (length < (form ? 4 : 0) || offset + kIffHeaderSize + length > end ||
      (form && depth + 1 >= kLevelCount)) {
    damaged = true;
    return false;
  }
  element = {std::int32_t(offset), length, form};
  return true;
}

void IffImage::Rewind() {
  depth = 0;
  levels[0].start = 0;
  levels[0].cursor = 0;
  damaged = false;
}

bool IffImage::AtLevelEnd() const {
  Element element;
  return !ElementAtCursor(element);
}

bool IffImage::IsFormAtCursor() const {
  const IffLevel& level = levels[depth];
  return FieldAt(buffer.get(), held, std::int64_t(level.start) + level.cursor) == kFormTag;
}

IffTag IffImage::ElementIdAtCursor() const {
  const IffLevel& level = levels[depth];
  const std::int64_t offset = std::int64_t(level.start) + level.cursor;
  const IffTag id = FieldAt(buffer.get(), held, offset);
  return id == kFormTag ? FieldAt(buffer.get(), held, offset + kIffHeaderSize) : id;
}

void IffImage::StepPast(const Element& element) {
  // The element fits in its level, so only its pad byte can pass the level's
  // end; an int64 sum keeps that step from overflowing.
  IffLevel& level = levels[depth];
  const std::int64_t next =
      std::int64_t(level.cursor) + kIffHeaderSize + element.length + (element.length & 1);
  level.cursor =
      std::int32_t(std::min<std::int64_t>(next, std::numeric_limits<std::int32_t>::max()));
}

bool IffImage::SkipElement() {
  Element element;
  if (!ElementAtCursor(element)) return false;
  StepPast(element);
  return true;
}

std::int32_t IffImage::CountElements() {
  const std::int32_t cursor = levels[depth].cursor;
  std::int32_t count = 0;
  while (SkipElement()) ++count;  // every step is at least 8 bytes
  levels[depth].cursor = cursor;
  return count;
}

bool IffImage::EnterForm() {
  Element element;
  if (!ElementAtCursor(element) || !element.form) return false;
  levels[depth + 1] = {element.offset, element.length + kIffHeaderSize, kIffFormHeaderSize};
  ++depth;
  return true;
}

bool IffImage::FindForm(IffTag type) {
  const std::int32_t cursor = levels[depth].cursor;
  Element element;
  while (ElementAtCursor(element)) {
    if (element.form &&
        FieldAt(buffer.get(), held, std::int64_t(element.offset) + kIffHeaderSize) == type)
      return EnterForm();
    SkipElement();
  }
  levels[depth].cursor = cursor;
  return false;
}

void IffImage::LeaveForm() {
  if (depth <= 0) return;
  levels[depth - 1].cursor += levels[depth].size;
  levels[depth] = {};
  --depth;
  chunkHeaderPos = 0;
}

bool IffImage::OpenChunk() {
  Element element;
  if (!ElementAtCursor(element) || element.form) return false;
  chunkDataOffset = element.offset + kIffHeaderSize;
  chunkDataLength = element.length;
  chunkReadPos = 0;
  return true;
}

std::int32_t IffImage::ChunkLength() const {
  if (chunkDataOffset != 0) return chunkDataLength;
  const IffLevel& level = levels[depth];
  return std::int32_t(FieldAt(buffer.get(), held, std::int64_t(level.start) + level.cursor + 4));
}

std::array<std::uint8_t, 4> IffImage::ReadWord() {
  std::array<std::uint8_t, 4> word{};
  if (chunkDataOffset == 0) return word;
  for (std::int32_t i = 0; i < 4; ++i) {
    const std::int64_t pos = std::int64_t(chunkReadPos) + i;
    if (pos >= 0 && pos < chunkDataLength) word[i] = buffer[chunkDataOffset + pos];
  }
  chunkReadPos = chunkReadPos > std::numeric_limits<std::int32_t>::max() - 4
                     ? std::numeric_limits<std::int32_t>::max()
                     : chunkReadPos + 4;
  return word;
}

std::int32_t IffImage::RemainingBytes() const { return chunkDataLength - chunkReadPos; }

bool IffImage::ReadBytes(void* destination, std::int32_t count) {
  if (chunkDataOffset == 0 || count < 0 || chunkReadPos < 0 ||
      std::int64_t(chunkReadPos) + count > chunkDataLength)
    return false;
  if (count == 0) return true;
  if (destination == nullptr) return false;
  std::memcpy(destination, buffer.get() + chunkDataOffset + chunkReadPos, std::size_t(count));
  chunkReadPos += count;
  return true;
}

bool IffImage::TakeChunk(std::span<const std::uint8_t>& data) {
  data = {};
  Element element;
  if (!ElementAtCursor(element) || element.form) return false;
  data = {buffer.get() + element.offset + kIffHeaderSize, std::size_t(element.length)};
  StepPast(element);
  return true;
}

void IffImage::CloseChunk() {
  chunkDataOffset = 0;
  chunkDataLength = 0;
  chunkReadPos = 0;
  SkipElement();
}

IffRootScan::State IffRootScan::Advance(std::span<const std::uint8_t> bytes) {
  const std::int64_t from = next;
  while (state == State::Searching) {
    const std::int64_t at = next - from;  // where the header lies in bytes
    if (next >= rootEnd || next >= startBefore) {
      state = State::Absent;  // the root ends without it
      break;
    }
    if (next + kIffHeaderSize > rootEnd) {
      state = State::Absent;  // a header cut short ends the root
      break;
    }
    const std::int64_t headerBytes = std::min<std::int64_t>(kIffFormHeaderSize, rootEnd - next);
    if (std::int64_t(bytes.size()) - at < headerBytes) break;  // more bytes first
    const std::uint8_t* header = bytes.data() + at;
    if (LoadBigEndian32(header) == 0 && LoadBigEndian32(header + 4) == 0) {
      // Zeros are empty chunks, eight bytes each: the run is stepped over at once.
      const std::uint8_t* end = bytes.data() + bytes.size();
      const std::uint8_t* run = std::find_if(header, end, [](std::uint8_t b) { return b != 0; });
      next += std::max<std::int64_t>(1, (run - header) / kIffHeaderSize) * kIffHeaderSize;
      continue;
    }
    const auto length = std::int32_t(LoadBigEndian32(header + 4));
    const bool form = LoadBigEndian32(header) == kFormTag;
    if (length < (form ? 4 : 0) || next + kIffHeaderSize + length > rootEnd) {
      state = State::Absent;
      break;
    }
    if (form && LoadBigEndian32(header + kIffHeaderSize) == wanted) {
      state = State::Found;
      break;
    }
    next += kIffHeaderSize + std::int64_t(length) + (length & 1);
  }
  return state;
}

void IffRootScan::SkipZeros(std::int64_t zerosEnd) {
  if (state == State::Searching && zerosEnd > next)
    next += (std::min(zerosEnd, rootEnd) - next) / kIffHeaderSize * kIffHeaderSize;
}

Result<bool> RootMayHoldForm(IffTag type, const FileHead& file) {
  IffRootScan scan(type, file.size);
  // Headers that lie close together are read a window at a time.
  std::vector<std::uint8_t> window(std::size_t(1) << 16);
  while (scan.Now() == IffRootScan::State::Searching) {
    // A hole of a sparse file is empty chunks, known without reading them.
    if (file.dataAt) scan.SkipZeros(file.dataAt(scan.Next()));
    const std::int64_t at = scan.Next();
    const auto count = std::int32_t(std::min<std::int64_t>(
        std::int64_t(window.size()), std::max<std::int64_t>(file.size - at, 0)));
    const Result<std::int32_t> got = file.readAt(at, window.data(), count);
    if (!got) return got.AsStatus();
    // A file cut short since it was measured reads as one that ends there.
    if (scan.Advance({window.data(), std::size_t(*got)}) == IffRootScan::State::Searching &&
        *got < count)
      return false;
  }
  return scan.Now() == IffRootScan::State::Found;
}
