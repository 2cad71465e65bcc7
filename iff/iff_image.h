// An IFF file held whole in memory: a byte buffer, a stack of open FORM
// levels with a cursor in each, and one open chunk. The same image type reads
// a loaded file and builds a new one.
//
// Element layout: a FORM is "FORM", a big-endian length (the bytes after the
// length field), a type tag and its children; a chunk is an ID, a big-endian
// length and its data. An odd length is followed by one pad byte.
//
// Every byte of a loaded file is untrusted: navigation never reads outside the
// buffer and never loops, whatever the lengths say. An element that does not
// fit where it lies (its header cut short, a negative length, a length running
// past its level or the buffer, a FORM length below 4), and a FORM that would
// open a 32nd level, ends its level as if nothing followed, and marks the image
// Damaged(). A last element with an odd length whose pad byte is missing at
// the very end of its level is not damage. Nothing here throws.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include "base/status.h"
#include "iff/file_io.h"

// A four-character code, first character in the most significant byte.
using IffTag = std::uint32_t;

constexpr IffTag MakeIffTag(const char (&code)[5]) {
  return (IffTag(std::uint8_t(code[0])) << 24) | (IffTag(std::uint8_t(code[1])) << 16) |
         (IffTag(std::uint8_t(code[2])) << 8) | IffTag(std::uint8_t(code[3]));
}

constexpr IffTag kFormTag = MakeIffTag("FORM");  // 0x464F524D

// Header bytes: an element's ID and length field; a FORM's also its type,
// which its length counts.
inline constexpr std::int32_t kIffHeaderSize = 8;
inline constexpr std::int32_t kIffFormHeaderSize = 12;
// The bytes a chunk with count data bytes occupies: its header, the data and
// the pad byte of an odd count.
constexpr std::int64_t IffChunkSize(std::int64_t count) {
  return kIffHeaderSize + count + (count & 1);
}

// FindForm(type) at the root, walked over a file's first bytes as they
// arrive, so that a reader can tell from them that the file holds no such
// form before it reads the rest: each top-level element is stepped over by
// its header alone, by the rules navigation follows (an element that does
// not fit ends the root).
class IffRootScan {
 public:
  enum class State { Searching, Found, Absent };
  // end: the root's size, or for a stream of unknown length the most it may
  // hold. The form must start before startLimit, for a stream whose bytes
  // before it would all be held.
  IffRootScan(IffTag type, std::int64_t end, std::int64_t startLimit = -1)
      : wanted(type), rootEnd(end), startBefore(startLimit < 0 ? end : startLimit) {}
  // The offset of the header the walk reads next.
  std::int64_t Next() const { return next; }
  // Walks on with bytes, the file's bytes from Next() on (as many as are
  // there; a header needs 12, or those up to end), as far as they go.
  State Advance(std::span<const std::uint8_t> bytes);
  // Steps over the empty chunks with an ID of four zero bytes that zeros from
  // Next() up to zerosEnd hold, without their bytes.
  void SkipZeros(std::int64_t zerosEnd);
  State Now() const { return state; }

 private:
  IffTag wanted;
  std::int64_t rootEnd;
  std::int64_t startBefore;
  std::int64_t next = 0;
  State state = State::Searching;
};

// Walks the root of a file for a FORM of type, reading only the headers of
// the elements before it: whether the file can hold one. The failure is the
// file's read's.
Result<bool> RootMayHoldForm(IffTag type, const FileHead& file);

struct IffLevel {
  std::int32_t start = 0;   // absolute offset of the level's FORM header; 0 for the root
  std::int32_t size = 0;    // bytes the element occupies, header included
  std::int32_t cursor = 0;  // relative to start: the next element to visit or write
};

class IffImage {
 public:
  static constexpr int kLevelCount = 32;  // the root plus at most 31 nested FORMs

  IffImage();  // empty
  // Writer: room for up to capacity bytes. The buffer grows with what is
  // written, so a small file costs little whatever the capacity.
  explicit IffImage(std::int32_t capacity);
  ~IffImage();
  IffImage(const IffImage&) = delete;
  IffImage& operator=(const IffImage&) = delete;

  void Release();

  // Whole-file transfer. Paths are native (file_io.h).
  // Fails, leaving the image empty, unless the whole of a regular file
  // smaller than 2 GiB was read; the failure is ReadWholeFile's (check's, when
  // it refuses the file's first bytes).
  Status LoadFromFile(const std::filesystem::path& path, const FirstBytesCheck& check = {});
  // The same for bytes already read (a pipe): the image takes them over.
  // Fails with Cause::CannotRead, leaving the image empty, for a null buffer
  // or a negative size.
  Status LoadFromMemory(std::unique_ptr<std::uint8_t[]> bytes, std::int32_t size);
  // Replaces the file's content with the image's bytes as WriteWholeFile
  // (file_io.h) does: the file keeps its identity, and on any failure its old
  // content. Fails for an image that Overflowed() with Cause::OutOfMemory
  // when its buffer could not grow, else with Cause::TooLarge and its
  // OverflowCause(); else with the write's own failure.
  Status WriteToFile(const std::filesystem::path& path) const;

  // Reading navigation. Loads and saves walk with FindForm, EnterForm,
  // TakeChunk and SkipElement; the chunk cursor below (OpenChunk, ReadWord,
  // ReadBytes, CloseChunk) reads a chunk piece by piece and is kept for
  // callers that parse one field at a time, today the tests and the fuzzer.
  void Rewind();
  bool AtLevelEnd() const;
  // These three read the header at the cursor without testing the level's
  // end; bytes that lie outside the buffer read as 0.
  bool IsFormAtCursor() const;
  IffTag ElementIdAtCursor() const;
  bool SkipElement();
  std::int32_t CountElements();
  bool EnterForm();
  bool FindForm(IffTag type);
  void LeaveForm();  // does nothing at the root
  bool OpenChunk();
  std::int32_t ChunkLength() const;  // with no chunk open, the length at the cursor
  // The next four data bytes, as stored, and the read position moves on by 4.
  // Bytes past the open chunk's data read as 0; with no chunk open all four
  // are 0 and the read position stays.
  std::array<std::uint8_t, 4> ReadWord();
  std::int32_t RemainingBytes() const;
  // Refused, copying nothing and leaving the read position, when no chunk is
  // open, count is negative or more than the bytes left in the data.
  bool ReadBytes(void* destination, std::int32_t count);
  void CloseChunk();
  // OpenChunk, reading all of its data and CloseChunk in one step, for a walk
  // over many chunks: the data of the chunk at the cursor, in place in the
  // image (valid until it is loaded again or released), and the cursor moves
  // past the chunk. False, with data empty and the cursor where it was, where
  // OpenChunk fails (the level's end, a FORM, an element that does not fit).
  bool TakeChunk(std::span<const std::uint8_t>& data);
  // True once navigation since the last load or Rewind met an element that
  // does not fit (see above): a walk that ended there missed the rest of its
  // level, so a copy made by it is not faithful.
  bool Damaged() const;

  // Writing. Every open FORM's length is kept current after each call. Saves
  // write each chunk with AppendChunk; BeginChunk and AppendData build a chunk
  // in pieces.
  // A write that would pass the capacity or open a 32nd level is refused and
  // writes nothing; so is a chunk ID "FORM", and AppendData with a negative
  // count or with no chunk begun last in the current level, and a write for
  // which the buffer cannot grow (memory exhausted). A refusal sets
  // Overflowed() and every later write is refused too.
  bool PushForm(IffTag type);  // false when refused
  void BeginChunk(IffTag id);
  void AppendData(const void* data, std::int32_t count);
  // BeginChunk and one AppendData of count bytes in one step, refused as
  // those would be (and then writing nothing at all): the chunk's data is
  // left for the caller to fill in place, before the next write, through the
  // pointer returned; its pad byte is written. Null when refused.
  std::uint8_t* AppendChunk(IffTag id, std::int32_t count);
  // Room for about `bytes` (at most the capacity) at once, for a writer that
  // knows roughly how much it will write: the buffer then need not grow step
  // by step. Changes nothing written; false when the memory is not there.
  bool Reserve(std::int32_t bytes);
  // True once a write was refused; the image then no longer holds a faithful
  // copy and must not be written out as one.
  bool Overflowed() const;
  // Why the first refused write was refused: errc::value_too_large past the
  // capacity, errc::not_enough_memory when the buffer could not grow,
  // errc::invalid_argument for a write the layout forbids. Empty until then.
  std::error_code OverflowCause() const;

  // Read access to the image's fields.
  // Held() bytes, zero where nothing was written; a loaded image holds its
  // whole file, a writer at least everything written so far.
  const std::uint8_t* Buffer() const;
  std::int32_t Held() const;
  // The most bytes the image can hold: a loaded file's size, a writer's limit.
  std::int32_t Capacity() const;
  const IffLevel& LevelAt(int d) const;
  std::int32_t Depth() const;
  std::int32_t ChunkDataOffset() const;
  std::int32_t ChunkDataLength() const;
  std::int32_t ChunkReadPos() const;
  std::int32_t ChunkHeaderPos() const;

 private:
  struct Element {
    std::int32_t offset = 0;  // absolute offset of the header
    std::int32_t length = 0;  // the length field
    bool form = false;
  };
  // The element at the cursor, when the level is not at its end and the
  // element fits; otherwise false, and an element that does not fit marks
  // the image damaged.
  bool ElementAtCursor(Element& element) const;
  // Moves the cursor past the element ElementAtCursor gave.
  void StepPast(const Element& element);
  // Marks the image overflowed, keeping the first refusal's cause.
  void Refuse(std::errc cause);
  // Grows the root and every open FORM by delta and rewrites their lengths.
  void GrowOpenLevels(std::int32_t delta);
  // Whether count bytes written at offset stay within the capacity, and the
  // buffer then holds them: no error, else why not (value_too_large past the
  // capacity, not_enough_memory when the buffer cannot grow).
  std::errc MakeRoom(std::int64_t offset, std::int64_t count);
  bool Grow(std::int64_t bytes);

  // A loaded file's bytes or a writer's zeroed room, each released its own way.
  std::unique_ptr<std::uint8_t[], void (*)(std::uint8_t*)> buffer;
  std::int32_t held = 0;  // bytes in buffer
  std::int32_t capacity = 0;
  std::array<IffLevel, kLevelCount> levels{};
  std::int32_t depth = 0;
  std::int32_t chunkDataOffset = 0;
  std::int32_t chunkDataLength = 0;
  std::int32_t chunkReadPos = 0;
  std::int32_t chunkHeaderPos = 0;
  bool overflowed = false;
  std::errc overflowCause{};
  mutable bool damaged = false;  // set by const AtLevelEnd too
};
