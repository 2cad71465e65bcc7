// One mesh file on disk tied to a hardpoint table: Load fills the table from
// the file's FORM "DETA" / FORM "HARD"; Save writes a full copy of the loaded
// file with every FORM "HARD" holding the table, all else carried over.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "base/status.h"
#include "hardpoints/hardpoint_table.h"
#include "iff/iff_image.h"

// How the document shows its load-failure messages (DocumentMessage); the
// owner supplies the application's message box (OK button, warning icon).
using MessageSink = std::function<void(const std::u16string& text)>;

class HardpointDocument {
 public:
  static constexpr std::int32_t kWriterCapacity = 9'999'999;

  HardpointDocument(HardpointTable& records, MessageSink sink);
  ~HardpointDocument();
  HardpointDocument(const HardpointDocument&) = delete;
  HardpointDocument& operator=(const HardpointDocument&) = delete;

  // Appends the file's hardpoints to the table. On failure appends nothing
  // and shows its own message: Cause::CannotRead (with the system's error;
  // errc::not_enough_memory when the file or its table does not fit in
  // memory), NotAMesh, NoHardForm or InvalidHardpoint. Nothing throws.
  Status Load(const std::filesystem::path& path);
  // The same for a file's bytes read elsewhere (a pipe); path is what Path()
  // then says. Null bytes fail as a file that cannot be read.
  Status LoadFromMemory(std::unique_ptr<std::uint8_t[]> bytes, std::int32_t size,
                        const std::filesystem::path& path);
  // The same for a file read as a stream (standard input): read(into, count)
  // gives up to count bytes, 0 at the end. Reading stops as soon as the
  // first bytes show that no FORM "DETA" starts in the first kWriterCapacity
  // bytes (NotAMesh), and at kMostBytes (Cause::CannotRead with
  // errc::file_too_large); a failed read or allocation is Cause::CannotRead
  // with its cause.
  static constexpr std::int64_t kMostBytes = 2'147'483'647;
  using StreamRead = std::function<Result<std::int32_t>(std::uint8_t* into, std::int32_t count)>;
  Status LoadFromStream(const StreamRead& read, const std::filesystem::path& path);
  // Writes to path, or to Path() when path is empty; shows no message. Fails
  // as PrepareCopy does, or with the write's Cause::CannotWrite.
  Status Save(const std::filesystem::path& path);

  // Builds the whole copy in Writer() without writing it, for callers that
  // write several files at once. Cause::TooLarge when it would not fit the
  // writer; Cause::OutOfMemory when the writer could not grow for want of
  // memory; Cause::Damaged when the loaded file has an element that does not
  // fit where it lies (or FORMs nested too deep), so that a copy would lose
  // data.
  Status PrepareCopy();
  // How many bytes a copy of the loaded file with the table would take, also
  // when that is more than the writer holds.
  std::int64_t CopySize();

  const std::filesystem::path& Path() const;
  const IffImage& Reader() const;
  const IffImage* Writer() const;  // null until the first Save

 private:
  // A load's outcome, its message shown on failure.
  Status Shown(Status loaded) const;
  // The table from the loaded reader image, all or nothing.
  Status ReadTable();

  std::filesystem::path filePath;
  std::unique_ptr<IffImage> reader;
  std::unique_ptr<IffImage> writer;
  HardpointTable& table;
  MessageSink showMessage;
};
