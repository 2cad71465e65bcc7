#include "hardpoints/hardpoint_document.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "hardpoints/document_messages.h"
#include "hardpoints/utf.h"

namespace {

constexpr IffTag kDetaTag = MakeIffTag("DETA");
constexpr IffTag kHardTag = MakeIffTag("HARD");
constexpr std::int32_t kFloatBytes = 48;

// The twelve floats are the file's only little-endian values; assembling them
// from bytes keeps the bit patterns on any host.
float FloatFromLittleEndian(const std::uint8_t* b) {
  return std::bit_cast<float>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                              std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
}

// Four stores the compiler merges into one on a little-endian host.
void StoreLittleEndian(std::uint8_t* out, float f) {
  const auto bits = std::bit_cast<std::uint32_t>(f);
  out[0] = std::uint8_t(bits);
  out[1] = std::uint8_t(bits >> 8);
  out[2] = std::uint8_t(bits >> 16);
  out[3] = std::uint8_t(bits >> 24);
}

// Each chunk is built in place in the writer: the floats, the name and its NUL.
void WriteHardpoints(const HardpointTable& table, IffImage& writer) {
  for (int i = 0; i < table.Count(); ++i) {
    const std::string name = ToUtf8(table.NameAt(i));
    // A name too long for any chunk asks for more than any writer holds.
    const auto count = std::int32_t(std::min<std::size_t>(
        std::size_t(kFloatBytes) + name.size() + 1, std::numeric_limits<std::int32_t>::max()));
    std::uint8_t* data = writer.AppendChunk(kHardTag, count);
    if (data == nullptr) return;
    const FileFloats floats = table.FileFloatsAt(i);
    for (std::size_t k = 0; k < floats.size(); ++k) StoreLittleEndian(data + 4 * k, floats[k]);
    std::memcpy(data + kFloatBytes, name.data(), name.size());
    data[kFloatBytes + name.size()] = 0;
  }
}

// What a save makes of the reader's tree: the Copier writes it, the Measurer
// counts its bytes, both from the one walk below.
class Copier {
 public:
  // A copy is whole or worthless: it stops at the first refusal.
  static constexpr bool kStopsAtRefusal = true;

  explicit Copier(IffImage& target) : writer(target) {}
  bool EnterForm(IffTag type) { return writer.PushForm(type); }
  void LeaveForm() { writer.LeaveForm(); }
  void Hardpoints(const HardpointTable& table) { WriteHardpoints(table, writer); }
  void Chunk(IffTag id, std::span<const std::uint8_t> data) {
    // The element fitted in the reader, so its length is an int32.
    std::uint8_t* copy = writer.AppendChunk(id, std::int32_t(data.size()));
    if (copy != nullptr && !data.empty()) std::memcpy(copy, data.data(), data.size());
  }
  bool Whole() const { return !writer.Overflowed(); }

 private:
  IffImage& writer;
};

class Measurer {
 public:
  // A level the reader refuses ends there; the levels around it go on.
  static constexpr bool kStopsAtRefusal = false;

  bool EnterForm(IffTag) {
    size += kIffFormHeaderSize;
    return true;
  }
  void LeaveForm() {}
  void Hardpoints(const HardpointTable& table) {
    for (int i = 0; i < table.Count(); ++i)
      size += IffChunkSize(kFloatBytes + std::int64_t(ToUtf8(table.NameAt(i)).size()) + 1);
  }
  void Chunk(IffTag, std::span<const std::uint8_t> data) {
    size += IffChunkSize(std::int64_t(data.size()));
  }
  bool Whole() const { return true; }
  std::int64_t Size() const { return size; }

 private:
  std::int64_t size = 0;
};

// Walks the reader's current level as a save copies it, each FORM "HARD"
// getting the table instead of its contents. False where the reader or the
// copier refuses, or the reader met damage: a copy is then incomplete and
// must not be written.
template <class Visitor>
bool WalkLevel(IffImage& reader, const HardpointTable& table, Visitor& visitor) {
  while (!reader.AtLevelEnd()) {
    if (reader.IsFormAtCursor()) {
      const IffTag type = reader.ElementIdAtCursor();
      if (!reader.EnterForm() || !visitor.EnterForm(type)) return false;
      if (type == kHardTag) {
        visitor.Hardpoints(table);
      } else if (!WalkLevel(reader, table, visitor) && Visitor::kStopsAtRefusal) {
        return false;
      }
      reader.LeaveForm();
      visitor.LeaveForm();
    } else {
      const IffTag id = reader.ElementIdAtCursor();
      std::span<const std::uint8_t> data;
      if (!reader.TakeChunk(data)) return false;
      visitor.Chunk(id, data);
    }
    if (!visitor.Whole()) return false;
  }
  return !reader.Damaged();
}

// The hardpoint form the reader is in, whole: false when any element is not
// a whole hardpoint chunk (a nested FORM, a chunk too short for the floats,
// an element that runs past the form), which would be lost or misread at the
// next save.
bool ReadHardpoints(IffImage& reader, HardpointTable& loaded) {
  // Every hardpoint chunk takes at least its header and floats, so the form
  // holds no more than this many; room that stays unused is never touched.
  loaded.Reserve(reader.LevelAt(reader.Depth()).size / (kIffHeaderSize + kFloatBytes));
  std::span<const std::uint8_t> data;
  while (reader.TakeChunk(data)) {
    if (data.size() < std::size_t(kFloatBytes)) return false;
    FileFloats floats{};
    for (std::size_t f = 0; f < floats.size(); ++f) floats[f] = FloatFromLittleEndian(&data[4 * f]);
    // The name ends at its NUL, or with the chunk.
    const auto* name = reinterpret_cast<const char*>(data.data()) + kFloatBytes;
    const auto* end = reinterpret_cast<const char*>(data.data() + data.size());
    loaded.AddFromFile(ToUtf16(std::string_view(name, std::find(name, end, '\0'))), floats);
  }
  // TakeChunk stops at the form's end, a nested FORM or damage.
  return reader.AtLevelEnd() && !reader.Damaged();
}

}  // namespace

HardpointDocument::HardpointDocument(HardpointTable& records, MessageSink sink)
    : reader(std::make_unique<IffImage>()), table(records), showMessage(std::move(sink)) {}

HardpointDocument::~HardpointDocument() = default;

Status HardpointDocument::Load(const std::filesystem::path& path) {
  filePath = path;
  // A file with no FORM "DETA" at the top is refused from its headers, not
  // after it was read whole, however large it is.
  const FirstBytesCheck holdsMesh = [](const FileHead& file) -> Status {
    const Result<bool> may = RootMayHoldForm(kDetaTag, file);
    if (!may) return may.AsStatus();
    return *may ? Status() : Status(Cause::NotAMesh);
  };
  if (Status read = reader->LoadFromFile(filePath, holdsMesh); !read) return Shown(read);
  return Shown(ReadTable());
}

Status HardpointDocument::LoadFromMemory(std::unique_ptr<std::uint8_t[]> bytes, std::int32_t size,
                                         const std::filesystem::path& path) {
  filePath = path;
  if (Status read = reader->LoadFromMemory(std::move(bytes), size); !read) return Shown(read);
  return Shown(ReadTable());
}

Status HardpointDocument::LoadFromStream(const StreamRead& read,
                                         const std::filesystem::path& path) {
  const auto refused = [&](Status why) {
    filePath = path;
    reader->Release();
    return Shown(why);
  };
  constexpr std::int32_t kBlock = 1 << 16;
  std::unique_ptr<std::uint8_t[]> bytes;
  std::int64_t room = 0, size = 0;
  // What stands before the FORM "DETA" is held only to be carried over by a
  // save, which holds no more than the writer does: a stream with no such
  // form in that many bytes is no mesh the tool can use (an endless one is
  // refused there, not 2 GiB later).
  IffRootScan scan(kDetaTag, kMostBytes, kWriterCapacity);
  while (true) {
    if (room - size < kBlock && room < kMostBytes + 1) {
      // Doubling keeps the copying linear; one byte past the most tells that
      // there was more.
      const std::int64_t grown = std::min(std::max(room * 2, std::int64_t(kBlock)), kMostBytes + 1);
      std::unique_ptr<std::uint8_t[]> bigger(new (std::nothrow) std::uint8_t[std::size_t(grown)]);
      if (!bigger)
        return refused(
            Status(Cause::CannotRead, std::make_error_code(std::errc::not_enough_memory)));
      if (size > 0) std::memcpy(bigger.get(), bytes.get(), std::size_t(size));
      bytes = std::move(bigger);
      room = grown;
    }
    const auto count = std::int32_t(std::min<std::int64_t>(kBlock, room - size));
    const Result<std::int32_t> got = read(bytes.get() + size, count);
    if (!got) return refused(got.AsStatus());
    if (*got < 0 || *got > count) return refused(Cause::CannotRead);  // a reader past its room
    if (*got == 0) break;
    size += *got;
    if (size > kMostBytes)
      return refused(Status(Cause::CannotRead, std::make_error_code(std::errc::file_too_large)));
    if (scan.Now() == IffRootScan::State::Searching && scan.Next() <= size) {
      const auto next = std::size_t(scan.Next());
      if (scan.Advance({bytes.get() + next, std::size_t(size) - next}) ==
          IffRootScan::State::Absent)
        return refused(Cause::NotAMesh);
    }
  }
  return LoadFromMemory(std::move(bytes), std::int32_t(size), path);
}

Status HardpointDocument::Shown(Status loaded) const {
  if (!loaded && showMessage) showMessage(DocumentMessage(loaded));
  return loaded;
}

Status HardpointDocument::ReadTable() {
  if (!reader->FindForm(kDetaTag)) return Cause::NotAMesh;
  if (!reader->FindForm(kHardTag)) return Cause::NoHardForm;
  // The records and names take memory a file can ask for in any amount;
  // without it the load fails as a file that cannot be read whole does.
  try {
    // Read apart, so that a file that fails leaves the table as it was.
    HardpointTable loaded;
    if (!ReadHardpoints(*reader, loaded)) return Cause::InvalidHardpoint;
    table.Append(std::move(loaded));
  } catch (const std::bad_alloc&) {
    return Status(Cause::CannotRead, std::make_error_code(std::errc::not_enough_memory));
  } catch (const std::length_error&) {
    return Status(Cause::CannotRead, std::make_error_code(std::errc::not_enough_memory));
  }
  return Done{};
}

Status HardpointDocument::PrepareCopy() {
  writer.reset();  // one writer buffer at a time
  bool whole = false;
  try {
    writer = std::make_unique<IffImage>(kWriterCapacity);
    // A save is mostly the size of the file it came from; failing to reserve
    // only leaves the writer to grow as it goes.
    writer->Reserve(reader->Held());
    reader->Rewind();
    Copier copier(*writer);
    whole = WalkLevel(*reader, table, copier);
  } catch (const std::bad_alloc&) {
    // The writer's own buffer fails without throwing (below); this is a
    // name's bytes or the writer itself.
    writer.reset();
    return Cause::OutOfMemory;
  }
  if (!whole) {
    // Nothing reaches the disk unless the copy is whole. A refusal by the
    // reader means its file could not be walked, whatever the writer did.
    if (!writer->Overflowed() || reader->Damaged()) return Cause::Damaged;
    return writer->OverflowCause() == std::errc::not_enough_memory ? Cause::OutOfMemory
                                                                   : Cause::TooLarge;
  }
  return Done{};
}

Status HardpointDocument::Save(const std::filesystem::path& path) {
  const std::filesystem::path target = path.empty() ? filePath : path;
  if (Status copied = PrepareCopy(); !copied) return copied;
  if (Status written = writer->WriteToFile(target); !written) return written;
  filePath = target;
  return Done{};
}

std::int64_t HardpointDocument::CopySize() {
  reader->Rewind();
  Measurer measurer;
  // Measures what it can walk, also of a file the copy refused; without the
  // memory for a name's bytes, what it measured by then.
  try {
    WalkLevel(*reader, table, measurer);
  } catch (const std::bad_alloc&) {
  }
  return measurer.Size();
}

const std::filesystem::path& HardpointDocument::Path() const { return filePath; }

const IffImage& HardpointDocument::Reader() const { return *reader; }

const IffImage* HardpointDocument::Writer() const { return writer.get(); }
