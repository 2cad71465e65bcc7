// An IFF file held whole in memory: a byte buffer, a stack of open FORM
// levels with a cursor in each, and one open chunk. The same image type reads
// a loaded file and builds a new one.
//
// Element layout: a FORM is "FORM", a big-endian length (the bytes after the
// length field), a type tag and its children; a chunk is an ID, a big-endian
// length and its data. An odd length is followed by one pad byte.
//
// Every byte of a loaded file is untrusted: navigation never reads outside the
// buffer and never loops, whatever the lengths say. Nothing here throws.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// A four-character code, first character in the most significant byte.
using IffTag = std::uint32_t;

constexpr IffTag MakeIffTag(const char (&code)[5]) {
  return (IffTag(std::uint8_t(code[0])) << 24) | (IffTag(std::uint8_t(code[1])) << 16) |
         (IffTag(std::uint8_t(code[2])) << 8) | IffTag(std::uint8_t(code[3]));
}

constexpr IffTag kFormTag = MakeIffTag("FORM");  // 0x464F524D

struct IffLevel {
  std::int32_t start = 0;   // absolute offset of the level's FORM header; 0 for the root
  std::int32_t size = 0;    // bytes the element occupies, header included
  std::int32_t cursor = 0;  // relative to start: the next element to visit or write
};

class IffImage {
 public:
  static constexpr int kLevelCount = 32;  // the root plus at most 31 nested FORMs

  IffImage();                                 // empty
  explicit IffImage(std::int32_t capacity);  // writer: capacity zero-filled bytes
  ~IffImage();
  IffImage(const IffImage&) = delete;
  IffImage& operator=(const IffImage&) = delete;

  void Release();

  // Whole-file transfer. Paths are UTF-8.
  bool LoadFromFile(const std::string& path);
  bool WriteToFile(const std::string& path) const;

  // Reading navigation.
  void Rewind();
  bool AtLevelEnd() const;
  bool IsFormAtCursor() const;
  IffTag ElementIdAtCursor() const;
  bool SkipElement();
  std::int32_t CountElements();
  bool EnterForm();
  bool FindForm(IffTag type);
  void LeaveForm();
  bool OpenChunk();
  std::int32_t ChunkLength() const;
  std::array<std::uint8_t, 4> ReadWord();  // the next four data bytes, as stored
  std::int32_t RemainingBytes() const;
  bool ReadBytes(void* destination, std::int32_t count);  // false when refused
  void CloseChunk();

  // Writing. Every open FORM's length is kept current after each call.
  bool PushForm(IffTag type);  // false when refused (too deep or out of room)
  void BeginChunk(IffTag id);
  void AppendData(const void* data, std::int32_t count);
  // True once a write was refused for lack of room or depth; the image then
  // no longer holds a faithful copy and must not be written out as one.
  bool Overflowed() const;

  // Read access to the image's fields.
  const std::uint8_t* Buffer() const;
  std::int32_t Capacity() const;
  const IffLevel& LevelAt(int d) const;
  std::int32_t Depth() const;
  std::int32_t ChunkDataOffset() const;
  std::int32_t ChunkDataLength() const;
  std::int32_t ChunkReadPos() const;
  std::int32_t ChunkHeaderPos() const;

 private:
  std::unique_ptr<std::uint8_t[]> buffer;
  std::int32_t capacity = 0;
  std::array<IffLevel, kLevelCount> levels{};
  std::int32_t depth = 0;
  std::int32_t chunkDataOffset = 0;
  std::int32_t chunkDataLength = 0;
  std::int32_t chunkReadPos = 0;
  std::int32_t chunkHeaderPos = 0;
  bool overflowed = false;
};
