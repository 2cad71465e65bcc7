#include "cli/mesh_file.h"

#include <chrono>
#include <cstring>
#include <limits>
#include <new>

#include "cli/argument_path.h"
#include "cli/commands.h"
#include "cli/text_file.h"

namespace {

// Long enough for any other command's whole edit of a mesh.
constexpr std::chrono::seconds kLockWait{5};

// 9999999 as 9,999,999.
std::string WithThousands(std::int64_t value) {
  std::string digits = std::to_string(value);
  for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(std::size_t(at), ",");
  return digits;
}

}  // namespace

// The command says what failed itself: the document shows nothing.
MeshFile::MeshFile() : document(table, nullptr) {}

Status MeshFile::Load(const std::string& path, std::istream& in) {
  if (path != kStandardStream) return document.Load(ArgumentPath(path));
  // No mesh is 2 GiB or more, as with files.
  Result<std::string> bytes = ReadStream(in, std::size_t(std::numeric_limits<std::int32_t>::max()));
  std::unique_ptr<std::uint8_t[]> buffer;
  std::int32_t size = 0;
  if (bytes) {
    size = std::int32_t(bytes->size());
    buffer.reset(new (std::nothrow) std::uint8_t[bytes->empty() ? 1 : bytes->size()]);
    if (buffer) std::memcpy(buffer.get(), bytes->data(), bytes->size());
  }
  return document.LoadFromMemory(std::move(buffer), size, path);
}

Status MeshFile::LoadForEdit(const std::string& path, std::istream& in) {
  if (path != kStandardStream) {
    if (Status locked = lock.Acquire(ArgumentPath(path), kLockWait); !locked) return locked;
  }
  return Load(path, in);
}

std::string_view MeshFile::LoadedBytes() const {
  const IffImage& reader = document.Reader();
  return {reinterpret_cast<const char*>(reader.Buffer()), std::size_t(reader.LevelAt(0).size)};
}

Status MeshFile::CanSave() {
  Status copied = document.PrepareCopy();
  if (copied.Why() != Cause::TooLarge) return copied;
  // By how much, which the user needs to make it fit.
  return Status(Cause::TooLarge, {},
                std::string(CauseText(Cause::TooLarge)) + " (" +
                    WithThousands(document.CopySize()) + " bytes; the limit is " +
                    WithThousands(HardpointDocument::kWriterCapacity) + ")");
}

Status MeshFile::PrepareSave(const std::string& target) {
  if (Status can = CanSave(); !can) return can;
  toStream = target == kStandardStream;
  if (toStream) return Done{};
  const IffImage& copy = *document.Writer();
  return replacement.Prepare(ArgumentPath(target), copy.Buffer(),
                             std::size_t(copy.LevelAt(0).size));
}

Status MeshFile::CommitSave(std::ostream& out) {
  if (toStream) {
    const IffImage& copy = *document.Writer();
    out.write(reinterpret_cast<const char*>(copy.Buffer()), copy.LevelAt(0).size);
    if (out.flush()) return Done{};
    return Failure{"cannot write to standard output", Cause::CannotWrite};
  }
  return replacement.Commit();
}

std::vector<int> FindNamed(const HardpointTable& table, const std::u16string& name) {
  std::vector<int> found;
  for (int i = 0; i < table.Count(); ++i) {
    if (table.NameAt(i) == name) found.push_back(i);
  }
  return found;
}
