/*
 * Loads a mesh from a path or standard input and writes it back in two steps. Loading fills the
 * document, which works on the table the command then edits. PrepareSave has the document build a
 * complete copy and readies one of three targets: standard output, a stream file or a file
 * replacement. CommitSave then sends that copy or puts the replacement in place, so it may follow
 * only a successful PrepareSave.
 */
#include "cli/mesh_file.h"

#include <chrono>
#include <cstring>
#include <limits>
#include <new>

#include "cli/argument_path.h"
#include "cli/commands.h"
#include "cli/message_text.h"
#include "cli/standard_streams.h"
#include "cli/text_file.h"
#include "cli/wildcards.h"

namespace {

// Long enough for any other command's whole edit of a mesh.
constexpr std::chrono::seconds kLockWait{5};

// 9999999 as 9,999,999.
std::string WithThousands(std::int64_t value) {
  std::string digits = std::to_string(value);
  // Goes from the right, so an insertion never moves a position still to come: 9999999 gets commas
  // at 4 and then 1.
  for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(std::size_t(at), ",");
  return digits;
}

}  // namespace

// The command says what failed itself: the document shows nothing.
MeshFile::MeshFile() : document(table, nullptr) {}

Status MeshFile::Load(const std::string& path, std::istream& in) {
  Status loaded;
  if (path != kStandardStream) {
    loaded = document.Load(ArgumentPath(path));
  } else {
    loaded = document.LoadFromStream(
        [&in](std::uint8_t* into, std::int32_t count) -> Result<std::int32_t> {
          // A short read sets failbit even at a normal end, so the count decides. Bytes that did
          // arrive are handed on first; only a count of 0 asks whether the stream ended or failed.
          in.read(reinterpret_cast<char*>(into), count);
          const auto got = std::int32_t(in.gcount());
          if (got == 0) {
            if (Status failed = StreamFailure(in); !failed) return failed;
          }
          return got;
        },
        path);
  }
#ifdef _WIN32
  // The tool expands patterns itself (wildcards.h): a FILE still holding "*"
  // or "?" matched no file, which the system would call an invalid name.
  if (!loaded && path != kStandardStream && HasWildcard(path))
    return Failure{"No file matches the pattern", Cause::CannotRead};
#endif
  // What is too large says by how much it may be.
  if (loaded.SystemError() == std::errc::file_too_large)
    return Failure{
        loaded.Error() + " (the limit is " + Thousands(HardpointDocument::kMostBytes) + " bytes)",
        loaded.Why()};
  return loaded;
}

Status MeshFile::LoadForEdit(const std::string& path, std::istream& in) {
  if (path != kStandardStream) {
    // Locked before reading, so that no other command that takes the lock can change the file
    // between this load and the save.
    if (Status locked = lock.Acquire(ArgumentPath(path), kLockWait); !locked) return locked;
  }
  return Load(path, in);
}

// A view into the document's own buffer, not a copy: it must not outlive this object or a later
// load.
std::string_view MeshFile::LoadedBytes() const {
  const IffImage& reader = document.Reader();
  return {reinterpret_cast<const char*>(reader.Buffer()), std::size_t(reader.LevelAt(0).size)};
}

Status MeshFile::CanSave() {
  // Does more than ask: the copy it builds is what PrepareSave and CommitSave read through
  // Writer().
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
  if (IsStreamFile(target)) {
    // Opened already here, so a target that cannot be opened fails before anything is written.
    Result<std::unique_ptr<DescriptorOutput>> opened = DescriptorOutput::Open(target);
    if (!opened) return opened.AsStatus();
    streamFile = std::move(*opened);
    return Done{};
  }
  const IffImage& copy = *document.Writer();
  return replacement.Prepare(ArgumentPath(target), copy.Buffer(),
                             std::size_t(copy.LevelAt(0).size));
}

Status MeshFile::CommitSave(std::ostream& out) {
  const IffImage& copy = *document.Writer();
  const auto* bytes = reinterpret_cast<const char*>(copy.Buffer());
  if (toStream) {
    out.write(bytes, copy.LevelAt(0).size);
    // The flush brings out errors of buffered bytes, and a failed write leaves the stream false
    // here too.
    if (out.flush()) return Done{};
    return Failure{"cannot write to standard output", Cause::CannotWrite};
  }
  if (streamFile) {
    streamFile->sputn(bytes, copy.LevelAt(0).size);
    streamFile->pubsync();
    return WriteStatus(streamFile->Error());
  }
  return replacement.Commit();
}

std::vector<int> FindNamed(const HardpointTable& table, const std::u16string& name) {
  // Names can repeat, so all matches are returned, in ascending order; none gives an empty vector.
  std::vector<int> found;
  for (int i = 0; i < table.Count(); ++i) {
    if (table.NameAt(i) == name) found.push_back(i);
  }
  return found;
}
