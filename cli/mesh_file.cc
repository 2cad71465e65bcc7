#include "cli/mesh_file.h"

#include <chrono>
#include <cstring>
#include <limits>
#include <new>

#include "cli/argument_path.h"
#include "cli/commands.h"
#include "cli/text_file.h"
#include "editor/save_failure.h"
#include "hardpoints/utf.h"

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

MeshFile::MeshFile()
    : document(table, [this](const std::u16string& text) { message = ToUtf8(text); }) {}

Status MeshFile::DocumentOutcome(bool ok) const {
  if (ok) return Done{};
  return Failure{message};
}

Status MeshFile::Load(const std::string& path, std::istream& in) {
  message.clear();
  if (path != kStandardStream) return DocumentOutcome(document.Load(ArgumentPath(path)));
  // No mesh is 2 GiB or more, as with files.
  Result<std::string> bytes = ReadStream(in, std::size_t(std::numeric_limits<std::int32_t>::max()));
  std::unique_ptr<std::uint8_t[]> buffer;
  std::int32_t size = 0;
  if (bytes) {
    size = std::int32_t(bytes->size());
    buffer.reset(new (std::nothrow) std::uint8_t[bytes->empty() ? 1 : bytes->size()]);
    if (buffer) std::memcpy(buffer.get(), bytes->data(), bytes->size());
  }
  return DocumentOutcome(document.LoadFromMemory(std::move(buffer), size, path));
}

Status MeshFile::LoadForEdit(const std::string& path, std::istream& in) {
  if (path != kStandardStream) {
    if (std::error_code error = lock.Acquire(ArgumentPath(path), kLockWait))
      return Failure{error.message()};
  }
  return Load(path, in);
}

std::string_view MeshFile::LoadedBytes() const {
  const IffImage& reader = document.Reader();
  return {reinterpret_cast<const char*>(reader.Buffer()), std::size_t(reader.LevelAt(0).size)};
}

Status MeshFile::CanSave() {
  if (document.PrepareCopy()) return Done{};
  std::string why = ToUtf8(SaveFailureMessage(document.LastSaveError()));
  if (document.LastSaveError() == SaveError::TooLarge)
    why += " (" + WithThousands(document.CopySize()) + " bytes; the limit is " +
           WithThousands(HardpointDocument::kWriterCapacity) + ")";
  return Failure{why};
}

Status MeshFile::PrepareSave(const std::string& target) {
  if (Status can = CanSave(); !can) return can;
  toStream = target == kStandardStream;
  if (toStream) return Done{};
  const IffImage& copy = *document.Writer();
  if (std::error_code error = replacement.Prepare(ArgumentPath(target), copy.Buffer(),
                                                  std::size_t(copy.LevelAt(0).size)))
    return Failure{error.message()};
  return Done{};
}

Status MeshFile::CommitSave(std::ostream& out) {
  if (toStream) {
    const IffImage& copy = *document.Writer();
    out.write(reinterpret_cast<const char*>(copy.Buffer()), copy.LevelAt(0).size);
    if (out.flush()) return Done{};
    return Failure{"cannot write to standard output"};
  }
  if (std::error_code error = replacement.Commit()) return Failure{error.message()};
  return Done{};
}

std::vector<int> FindNamed(const HardpointTable& table, const std::u16string& name) {
  std::vector<int> found;
  for (int i = 0; i < table.Count(); ++i) {
    if (table.NameAt(i) == name) found.push_back(i);
  }
  return found;
}
