// The recovery journal: every command that changed the table since the mesh
// was loaded or saved, written as it happens, so that a killed editor's work
// can be done again onto the file at the next start. It holds the steps, not
// copies of the table: each one what replaying it needs, bit for bit.
//
// On disk: a magic, then records, each framed as its payload's length (u32),
// a check of that length (u32), a checksum of the payload (ContentHash, u64)
// and the payload, little-endian.
// The first record is the head: the mesh's full path and the file as it was
// when the journal began (stamp, size, content hash). A journal that ends
// inside a record (a kill during an append), or in zeros (a power cut after
// the size grew), lost that one record; any other fault refuses it whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "editor/edit_history.h"
#include "iff/file_io.h"

// What a journal step does to the table: a new command's step, or an undo or
// redo of one.
enum class JournalOp : std::uint8_t { Do = 1, Undo = 2, Redo = 3 };

struct JournalStep {
  JournalOp op = JournalOp::Do;
  // Only what replaying needs is written: the index and the record it puts
  // in place (Do and Redo of Insert and Replace: after; Undo of Remove and
  // Replace: before), the current records and Delete's state around it.
  TableStep step;
};

// The file a journal was begun on.
struct JournalHead {
  std::u16string meshPath;
  FileStamp stamp;
  std::uint64_t size = 0;
  std::uint64_t hash = 0;  // ContentHash of its bytes
};

std::vector<std::uint8_t> EncodeJournalHead(const JournalHead& head);
std::vector<std::uint8_t> EncodeJournalStep(const JournalStep& step);

struct ParsedJournal {
  std::optional<JournalHead> head;  // none: the head itself was torn
  std::vector<JournalStep> steps;
  std::size_t validLength = 0;  // where the last whole record ends
};

// A journal's bytes: Cause::Damaged for anything but a torn last record.
Result<ParsedJournal> ParseJournal(const std::vector<std::uint8_t>& bytes);

// The journal's file, a seam so that tests can fail its writes: the system's
// is a LockedFile.
class JournalFile {
 public:
  virtual ~JournalFile() = default;
  // Takes the lock without waiting: Cause::Locked while another editor holds
  // it; an absent file not to be created fails with
  // std::errc::no_such_file_or_directory.
  virtual Status Open(const std::filesystem::path& path, bool create) = 0;
  virtual Result<std::vector<std::uint8_t>> ReadAll() = 0;
  // Written at the end and flushed to the disk before it returns.
  virtual Status Append(const std::vector<std::uint8_t>& bytes) = 0;
  virtual Status Resize(std::uint64_t size) = 0;
  virtual Status Remove() = 0;  // the file goes, and its lock
  virtual void Close() = 0;     // the lock goes, the file stays
};
using JournalFiles = std::function<std::unique_ptr<JournalFile>()>;
JournalFiles SystemJournalFiles();

// The folder that holds the journals: on Linux $XDG_STATE_HOME (when
// absolute) else $HOME/.local/state, on Windows %LOCALAPPDATA%, each with the
// application's own folder in it; empty when the variables give none.
std::filesystem::path RecoveryFolderLinux(const char* stateHome, const char* home);
std::filesystem::path RecoveryFolderWindows(const wchar_t* localAppData);

// A mesh's journal in folder: named by a hash of its full path.
std::filesystem::path JournalPath(const std::filesystem::path& folder, const std::u16string& meshPath);

// What a journal left for a mesh at its load holds.
struct LeftJournal {
  enum class Kind {
    None,      // no journal, or one without steps (removed)
    Live,      // another running editor holds it: left alone
    Restore,   // steps to offer
    Stale,     // steps to offer, but the file changed since: notice says why
    Refused,   // damaged or foreign: notice says why (removed)
  };
  Kind kind = Kind::None;
  std::vector<JournalStep> steps;
  std::u16string notice;
};

// One editor's journal: at most one open, for the mesh it has loaded.
class RecoveryJournal {
 public:
  RecoveryJournal();
  ~RecoveryJournal();  // a clean close: the journal goes
  RecoveryJournal(const RecoveryJournal&) = delete;
  RecoveryJournal& operator=(const RecoveryJournal&) = delete;

  // Where journals live; empty (the default) keeps none.
  void UseFolder(const std::filesystem::path& where);
  void UseFiles(JournalFiles files);

  // The mesh at meshPath was loaded as loaded says: any journal held before
  // goes, and one left for this mesh is looked at. One with steps stays
  // open (locked) until Restore or Discard.
  LeftJournal Loaded(const std::u16string& meshPath, const JournalHead& loaded);
  // The steps offered were taken: the journal goes on after them, its torn
  // tail cut off.
  void Restored();
  // The steps offered were declined, or the mesh saved or closed: the journal
  // goes. The next step begins a new one on base.
  void Discard();
  void Rebase(const JournalHead& base);
  // Nothing is journaled from here until the next load or save (a file
  // without a stamp).
  void Stop();

  // A step that changed the table, written and flushed before it returns.
  // A journal that cannot be written, or that another running editor holds,
  // says so once (the text to show); from there on nothing is journaled
  // until the next load or save.
  std::optional<std::u16string> Record(const JournalStep& step);

 private:
  bool Begin();
  std::filesystem::path folder;
  JournalFiles makeFile;
  std::unique_ptr<JournalFile> file;
  std::optional<JournalHead> base;  // the file the next journal begins on
  std::filesystem::path journalPath;
  std::size_t validLength = 0;  // of the journal held, as found
  bool failed = false;
  std::optional<std::u16string> failure;
};
