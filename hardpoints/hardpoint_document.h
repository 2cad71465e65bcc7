// One mesh file on disk tied to a hardpoint table: Load fills the table from
// the file's FORM "DETA" / FORM "HARD"; Save writes a full copy of the loaded
// file with every FORM "HARD" holding the table, all else carried over.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include "hardpoints/hardpoint_table.h"
#include "iff/iff_image.h"

// The document's load-failure messages.
inline constexpr char16_t kCannotOpenMessage[] = u"Failed to open file";
inline constexpr char16_t kNotAMeshMessage[] = u"File is not a DETA mesh";
inline constexpr char16_t kNoHardFormMessage[] = u"File does not contain a HARD form";
inline constexpr char16_t kInvalidHardpointMessage[] = u"File contains an invalid hardpoint";

// How the document shows its load-failure messages; the owner supplies the
// application's message box (OK button, warning icon).
using MessageSink = std::function<void(const std::u16string& text)>;

enum class SaveError {
  None,
  CannotWrite,  // the target could not be written
  TooLarge,     // the copy would not fit the writer image; nothing was written
  Damaged,      // the loaded file has an element that does not fit where it lies (or
                // FORMs nested too deep), so a copy would lose data; nothing was written
};

class HardpointDocument {
 public:
  static constexpr std::int32_t kWriterCapacity = 9'999'999;

  HardpointDocument(HardpointTable& table, MessageSink showMessage);
  ~HardpointDocument();
  HardpointDocument(const HardpointDocument&) = delete;
  HardpointDocument& operator=(const HardpointDocument&) = delete;

  // Appends the file's hardpoints to the table; shows its own message and
  // returns false on failure (and then appends nothing).
  bool Load(const std::filesystem::path& path);
  // The same for a file's bytes read elsewhere (a pipe); path is what Path()
  // then says.
  bool LoadFromMemory(std::unique_ptr<std::uint8_t[]> bytes, std::int32_t size,
                      const std::filesystem::path& path);
  // Writes to path, or to Path() when path is empty; shows no message.
  bool Save(const std::filesystem::path& path);
  SaveError LastSaveError() const;
  // Why the file could not be written, after SaveError::CannotWrite.
  std::error_code LastWriteError() const;

  // Builds the whole copy in Writer() without writing it, for callers that
  // write several files at once; false with LastSaveError() set otherwise.
  bool PrepareCopy();
  // How many bytes a copy of the loaded file with the table would take, also
  // when that is more than the writer holds.
  std::int64_t CopySize();

  const std::filesystem::path& Path() const;
  const IffImage& Reader() const;
  const IffImage* Writer() const;  // null until the first Save

 private:
  bool Fail(const char16_t* message);
  // The table from the loaded reader image, all or nothing.
  bool ReadTable();

  std::filesystem::path path;
  std::unique_ptr<IffImage> reader;
  std::unique_ptr<IffImage> writer;
  HardpointTable& table;
  MessageSink showMessage;
  SaveError lastSaveError = SaveError::None;
  std::error_code lastWriteError;
};
