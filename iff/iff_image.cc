/*
 * Keeps the image's state whole from load to save: takes in a file's bytes, hands them to disk and
 * gives read access to the fields. A load from a path ends in LoadFromMemory, which sets the
 * buffer, its size and the root level together after Release() has cleared the rest. Refuse()
 * latches a refused write, and WriteToFile then declines to save.
 */
#include "iff/iff_image.h"

#include "iff/file_io.h"

namespace {
void DeleteLoaded(std::uint8_t* bytes) { delete[] bytes; }
}  // namespace

IffImage::IffImage() : buffer(nullptr, DeleteLoaded) {}

// The deleter is kept beside the pointer because loaded and written buffers are freed differently.
// No room is taken yet, and a negative capacity becomes 0.
IffImage::IffImage(std::int32_t capacity)
    : buffer(nullptr, ReleaseLargeBytes), capacity(capacity > 0 ? capacity : 0) {}

IffImage::~IffImage() = default;

void IffImage::Release() {
  buffer.reset();
  held = 0;
  capacity = 0;
  levels = {};
  depth = 0;
  chunkDataOffset = 0;
  chunkDataLength = 0;
  chunkReadPos = 0;
  chunkHeaderPos = 0;
  overflowed = false;
  overflowCause = {};
  damaged = false;
}

Status IffImage::LoadFromFile(const std::filesystem::path& path, const FirstBytesCheck& check) {
  Release();
  Result<FileBytes> read = ReadWholeFile(path, check);
  if (!read) return read.AsStatus();
  return LoadFromMemory(std::move(read->bytes), read->size);
}

Status IffImage::LoadFromMemory(std::unique_ptr<std::uint8_t[]> bytes, std::int32_t size) {
  Release();
  if (!bytes || size < 0) return Cause::CannotRead;
  // Replaces the deleter along with the pointer; reset() alone would keep a former writer's
  // ReleaseLargeBytes for memory from new[].
  buffer = {bytes.release(), DeleteLoaded};
  held = size;
  capacity = size;
  levels[0] = {0, size, 0};
  return Done{};
}

Status IffImage::WriteToFile(const std::filesystem::path& path) const {
  const std::int32_t size = levels[0].size;
  if (overflowed && overflowCause == std::errc::not_enough_memory) return Cause::OutOfMemory;
  if (overflowed) return Status(Cause::TooLarge, OverflowCause());
  // The root's size must lie within the buffer, or the write would read past its end.
  if (size < 0 || size > held)
    return Status(Cause::TooLarge, std::make_error_code(std::errc::value_too_large));
  return WriteWholeFile(path, buffer.get(), std::size_t(size));
}

bool IffImage::Overflowed() const { return overflowed; }
std::error_code IffImage::OverflowCause() const {
  return overflowed ? std::make_error_code(overflowCause) : std::error_code();
}

void IffImage::Refuse(std::errc cause) {
  // Later writes are refused because of the first, so only the first cause is kept.
  if (!overflowed) overflowCause = cause;
  overflowed = true;
}
bool IffImage::Damaged() const { return damaged; }

const std::uint8_t* IffImage::Buffer() const { return buffer.get(); }
std::int32_t IffImage::Held() const { return held; }
std::int32_t IffImage::Capacity() const { return capacity; }
const IffLevel& IffImage::LevelAt(int d) const {
  // A reference must outlive the call, so an index such as -1 or 32 gets a static empty level.
  static const IffLevel none;
  return d >= 0 && d < kLevelCount ? levels[d] : none;
}
std::int32_t IffImage::Depth() const { return depth; }
std::int32_t IffImage::ChunkDataOffset() const { return chunkDataOffset; }
std::int32_t IffImage::ChunkDataLength() const { return chunkDataLength; }
std::int32_t IffImage::ChunkReadPos() const { return chunkReadPos; }
std::int32_t IffImage::ChunkHeaderPos() const { return chunkHeaderPos; }
