/*
 * Logs each table step to disk, so that unsaved changes can be replayed after a crash. The journal
 * is a magic, then framed records: first a head that names the mesh and its saved state, then the
 * steps. Rebase or Loaded sets that state, and the first Record creates the file, unless Loaded
 * still holds one it found. When parsing, a torn end is dropped but damage refuses the whole
 * journal. After a failed write, nothing more is recorded until the next Rebase.
 */
#include "editor/recovery_journal.h"

#include <cstring>
#include <utility>

#include "hardpoints/matrix4.h"
#include "hardpoints/utf.h"
#include "iff/content_hash.h"
#include "iff/locked_file.h"

namespace {

constexpr std::uint8_t kMagic[8] = {'T', 'V', 'H', 'P', 'J', 'R', 'N', '1'};
// Length, length check and checksum: 16 bytes ahead of each payload.
constexpr std::size_t kFrameSize = 4 + 4 + 8;
// Far more than a record with the longest name a table can hold; a length
// past it is damage, never an allocation.
constexpr std::uint32_t kMaxPayload = 1u << 20;
// A journal grows by one small record per command.
constexpr std::size_t kMaxJournal = std::size_t{1} << 30;

const std::u16string kDamagedNotice =
    u"The recovery journal of this file is damaged.\nNothing was restored.";
const std::u16string kForeignNotice =
    u"The recovery journal found for this file belongs to another file.\nNothing was restored.";
const std::u16string kOtherEditorNotice =
    u"Another editor is recording its changes to this file.\n"
    u"Changes made here cannot be recovered after a crash.";
const std::u16string kStaleNotice =
    u"The file has changed since the unsaved changes were recorded.\nNothing was restored.";

// A length of its own check, so that a damaged length is told from a record
// cut short: the end of the file inside a record is only a torn append when
// the length before it is whole.
std::uint32_t LengthCheck(const std::uint8_t* length) {
  // The low 32 bits of the hash of the four length bytes as they stand in the file.
  return std::uint32_t(ContentHash(length, 4));
}

// Collects a payload low byte first, whatever the machine: U32(0x01020304) gives 04 03 02 01. The
// order of the calls is the file format, so a change here or in the encoders needs the same change
// in Reader and the parsers.
class Writer {
 public:
  void U8(std::uint8_t v) { bytes.push_back(v); }
  void U16(std::uint16_t v) {
    U8(std::uint8_t(v));
    U8(std::uint8_t(v >> 8));
  }
  void U32(std::uint32_t v) {
    for (int k = 0; k < 4; ++k) U8(std::uint8_t(v >> (8 * k)));
  }
  void U64(std::uint64_t v) {
    for (int k = 0; k < 8; ++k) U8(std::uint8_t(v >> (8 * k)));
  }
  void Text(const std::u16string& text) {
    // The count is in UTF-16 units, not bytes: u"ab" takes 4 + 2 * 2 = 8 bytes.
    U32(std::uint32_t(text.size()));
    for (const char16_t unit : text) U16(std::uint16_t(unit));
  }
  void Record(const HardpointRecord& record) {
    for (const float f : FileFloatsFromTransform(record.transform)) {
      std::uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      U32(bits);
    }
    Text(record.name);
  }
  // The payload framed: its length, the length's own check, the payload's
  // checksum, the payload.
  std::vector<std::uint8_t> Framed() const {
    Writer frame;
    frame.U32(std::uint32_t(bytes.size()));
    // At this point frame holds just the four length bytes, which is what the check must cover.
    // ParseJournal computes it over the same four.
    frame.U32(LengthCheck(frame.bytes.data()));
    frame.U64(ContentHash(bytes.data(), bytes.size()));
    frame.bytes.insert(frame.bytes.end(), bytes.begin(), bytes.end());
    return frame.bytes;
  }
  std::vector<std::uint8_t> bytes;
};

// Reads back what Writer wrote. It does not own the bytes, which must outlive it. A read that
// finds too few bytes returns false, and callers then give up the whole record.
class Reader {
 public:
  Reader(const std::uint8_t* from, std::size_t count) : at(from), left(count) {}
  bool U8(std::uint8_t& v) {
    if (left < 1) return false;
    v = *at++;
    --left;
    return true;
  }
  bool U16(std::uint16_t& v) {
    std::uint64_t wide;
    if (!Little(2, wide)) return false;
    v = std::uint16_t(wide);
    return true;
  }
  bool U32(std::uint32_t& v) {
    std::uint64_t wide;
    if (!Little(4, wide)) return false;
    v = std::uint32_t(wide);
    return true;
  }
  bool U64(std::uint64_t& v) { return Little(8, v); }
  bool I32(int& v) {
    std::uint32_t bits;
    if (!U32(bits)) return false;
    v = int(std::int32_t(bits));
    return true;
  }
  bool Text(std::u16string& text) {
    std::uint32_t count;
    // Tested before the resize, so a wrong count cannot ask for a huge string. Dividing left
    // avoids the overflow that count * 2 could have: with 5 bytes left, 5 / 2 = 2, and a count of
    // 3 is refused.
    if (!U32(count) || count > left / 2) return false;
    text.resize(count);
    // The count fits what is left, so every unit is there.
    for (char16_t& unit : text) {
      std::uint16_t v = 0;
      U16(v);
      unit = char16_t(v);
    }
    return true;
  }
  bool Record(HardpointRecord& record) {
    FileFloats floats;
    for (float& f : floats) {
      std::uint32_t bits;
      if (!U32(bits)) return false;
      std::memcpy(&f, &bits, sizeof f);
    }
    record.transform = TransformFromFileFloats(floats);
    return Text(record.name);
  }
  bool AtEnd() const { return left == 0; }

 private:
  bool Little(int count, std::uint64_t& v) {
    // Checked before anything moves, so a failed read leaves the position as it was.
    if (left < std::size_t(count)) return false;
    v = 0;
    for (int k = 0; k < count; ++k) v |= std::uint64_t(at[k]) << (8 * k);
    at += count;
    left -= std::size_t(count);
    return true;
  }
  const std::uint8_t* at;
  std::size_t left;
};

// Which records a step carries: the one it puts in place.
bool CarriesBefore(const JournalStep& s) {
  // Undoing an Insert takes a record away, so there is none to carry; other undos bring the old
  // one back.
  return s.op == JournalOp::Undo && s.step.kind != TableStep::Kind::Insert;
}
bool CarriesAfter(const JournalStep& s) {
  // The opposite test on op to CarriesBefore, so a step carries one record at most. Encoder and
  // parser both rely on these two functions to agree on what follows the fixed fields.
  return s.op != JournalOp::Undo && s.step.kind != TableStep::Kind::Remove;
}

bool ParseHead(Reader& in, JournalHead& head) {
  std::uint64_t device, inode, size, modified;
  if (!in.Text(head.meshPath) || !in.U64(device) || !in.U64(inode) || !in.U64(size) ||
      !in.U64(modified) || !in.U64(head.size) || !in.U64(head.hash)) {
    return false;
  }
  head.stamp = {device, inode, std::int64_t(size), std::int64_t(modified)};
  // Bytes left over mean that the payload is not a head as EncodeJournalHead writes it.
  return in.AtEnd();
}

bool ParseStep(Reader& in, JournalStep& s) {
  std::uint8_t op, kind, flags;
  if (!in.U8(op) || !in.U8(kind) || !in.U8(flags)) return false;
  // Checked before the casts, so that no value outside the enums gets in. The numbers are stored
  // as they are: renumbering JournalOp or TableStep::Kind would change the meaning of journals
  // already on disk.
  if (op < 1 || op > 3 || kind > 2 || flags > 3) return false;
  s.op = JournalOp(op);
  s.step.kind = TableStep::Kind(kind);
  // Bit 0 is deleteBefore and bit 1 deleteAfter: flags of 2 mean false before and true after.
  s.step.deleteBefore = (flags & 1) != 0;
  s.step.deleteAfter = (flags & 2) != 0;
  if (!in.I32(s.step.index) || !in.I32(s.step.currentBefore) || !in.I32(s.step.currentAfter)) {
    return false;
  }
  // Depends on op and kind, which must be set by now.
  if (CarriesBefore(s) && !in.Record(s.step.before)) return false;
  if (CarriesAfter(s) && !in.Record(s.step.after)) return false;
  return in.AtEnd();
}

bool AllZero(const std::uint8_t* from, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    if (from[k] != 0) return false;
  }
  return true;
}

std::u16string CannotRecord(const Status& why) {
  return u"Changes to this file cannot be recorded for recovery after a crash:\n" +
         ToUtf16(why.Error());
}

class SystemJournalFile : public JournalFile {
 public:
  Status Open(const std::filesystem::path& path, bool create) override {
    return file.Open(path, create);
  }
  Result<std::vector<std::uint8_t>> ReadAll() override { return file.ReadAll(kMaxJournal); }
  Status Append(const std::vector<std::uint8_t>& bytes) override {
    return file.Append(bytes.data(), bytes.size());
  }
  Status Resize(std::uint64_t size) override { return file.Resize(size); }
  Status Remove() override { return file.Remove(); }
  void Close() override { file.Close(); }

 private:
  LockedFile file;
};

}  // namespace

std::vector<std::uint8_t> EncodeJournalHead(const JournalHead& head) {
  Writer out;
  out.Text(head.meshPath);
  out.U64(head.stamp.device);
  out.U64(head.stamp.inode);
  out.U64(std::uint64_t(head.stamp.size));
  out.U64(std::uint64_t(head.stamp.modified));
  out.U64(head.size);
  out.U64(head.hash);
  // The magic stands outside the frame, so no checksum covers it; ParseJournal compares it byte by
  // byte.
  std::vector<std::uint8_t> bytes(std::begin(kMagic), std::end(kMagic));
  const std::vector<std::uint8_t> framed = out.Framed();
  bytes.insert(bytes.end(), framed.begin(), framed.end());
  return bytes;
}

std::vector<std::uint8_t> EncodeJournalStep(const JournalStep& s) {
  Writer out;
  out.U8(std::uint8_t(s.op));
  out.U8(std::uint8_t(s.step.kind));
  out.U8(std::uint8_t((s.step.deleteBefore ? 1 : 0) | (s.step.deleteAfter ? 2 : 0)));
  out.U32(std::uint32_t(s.step.index));
  out.U32(std::uint32_t(s.step.currentBefore));
  out.U32(std::uint32_t(s.step.currentAfter));
  if (CarriesBefore(s)) out.Record(s.step.before);
  if (CarriesAfter(s)) out.Record(s.step.after);
  return out.Framed();
}

// Walks the records from the front. A torn end stops the walk and keeps the whole records before
// it; damage returns Cause::Damaged and no steps at all.
Result<ParsedJournal> ParseJournal(const std::vector<std::uint8_t>& bytes) {
  ParsedJournal parsed;
  const std::size_t magic = sizeof kMagic;
  for (std::size_t k = 0; k < magic; ++k) {
    // A kill or a power cut while the head was written: a prefix of the
    // magic, then nothing or zeros.
    if (k == bytes.size() || (bytes[k] != kMagic[k] && AllZero(bytes.data() + k, bytes.size() - k))) {
      // Neither head nor steps: Loaded removes such a journal and reports nothing to restore.
      return parsed;
    }
    if (bytes[k] != kMagic[k]) return Cause::Damaged;
  }
  std::size_t at = magic;
  parsed.validLength = at;
  while (at < bytes.size()) {
    const std::size_t left = bytes.size() - at;
    // The end of the file inside a record, or zeros from there on: the one
    // append that was cut short.
    if (left < kFrameSize || AllZero(bytes.data() + at, left)) break;
    Reader frame(bytes.data() + at, kFrameSize);
    std::uint32_t length, lengthCheck;
    std::uint64_t checksum;
    // These reads cannot fail, as at least kFrameSize bytes are left.
    frame.U32(length);
    frame.U32(lengthCheck);
    frame.U64(checksum);
    if (lengthCheck != LengthCheck(bytes.data() + at) || length > kMaxPayload) return Cause::Damaged;
    // Must follow the length check: a damaged length could otherwise pass for a torn append, and
    // the records after it would be dropped without notice.
    if (left - kFrameSize < length) break;
    const std::uint8_t* payload = bytes.data() + at + kFrameSize;
    if (ContentHash(payload, length) != checksum) return Cause::Damaged;
    Reader in(payload, length);
    // Records have no tag of their own: the first is the head, later ones are steps.
    if (!parsed.head) {
      JournalHead head;
      if (!ParseHead(in, head)) return Cause::Damaged;
      parsed.head = std::move(head);
    } else {
      JournalStep s;
      if (!ParseStep(in, s)) return Cause::Damaged;
      parsed.steps.push_back(std::move(s));
    }
    at += kFrameSize + length;
    // The end of the last whole record. With a path of four units the head's payload is 4 + 8 + 48
    // = 60 bytes, so validLength becomes 8 + 16 + 60 = 84.
    parsed.validLength = at;
  }
  return parsed;
}

JournalFiles SystemJournalFiles() {
  return [] { return std::make_unique<SystemJournalFile>(); };
}

// A relative or empty stateHome is passed over: "state" with a home of "/home/u" gives a folder
// under /home/u/.local/state. With neither usable the path is empty, which RecoveryJournal takes
// as recording being off.
std::filesystem::path RecoveryFolderLinux(const char* stateHome, const char* home) {
  if (stateHome && *stateHome == '/') {
    return std::filesystem::path(stateHome) / "tevlo-hardpoint-editor";
  }
  if (home && *home == '/') {
    return std::filesystem::path(home) / ".local" / "state" / "tevlo-hardpoint-editor";
  }
  return {};
}

std::filesystem::path RecoveryFolderWindows(const wchar_t* localAppData) {
  if (!localAppData || !*localAppData) return {};
  return std::filesystem::path(localAppData) / L"Tevlo Hardpoint Editor" / L"Recovery";
}

// The name depends on the exact spelling of meshPath, so two spellings of one file get two
// journals. Two paths could also share a hash, which is why Loaded compares the path in the head.
std::filesystem::path JournalPath(const std::filesystem::path& folder,
                                  const std::u16string& meshPath) {
  // The hash of the path's UTF-16 units, the same on every platform.
  std::vector<std::uint8_t> units;
  for (const char16_t unit : meshPath) {
    units.push_back(std::uint8_t(unit));
    units.push_back(std::uint8_t(unit >> 8));
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::uint64_t hash = ContentHash(units.data(), units.size());
  std::string name(16, '0');
  // Fills the digits from the last to the first, four bits at a time: a hash of 0x2f gives
  // fourteen zeros, then "2f".
  for (int k = 15; k >= 0; --k, hash >>= 4) name[std::size_t(k)] = kHex[hash & 15];
  return folder / (name + ".journal");
}

RecoveryJournal::RecoveryJournal() : makeFile(SystemJournalFiles()) {}

// A normal end removes the journal in hand. To leave it on disk, Stop has to come first.
RecoveryJournal::~RecoveryJournal() { Discard(); }

void RecoveryJournal::UseFolder(const std::filesystem::path& where) { folder = where; }

void RecoveryJournal::UseFiles(JournalFiles files) { makeFile = std::move(files); }

// Closes the journal without removing it. With base gone, Begin refuses until the next Rebase.
void RecoveryJournal::Stop() {
  if (file) file->Close();
  file.reset();
  base.reset();
}

// Keeps base, so the next Record starts a new journal from the same state unless failed is set.
void RecoveryJournal::Discard() {
  if (file) (void)file->Remove();
  file.reset();
}

// Steps recorded against the old state do not fit the new one, so their journal goes. Clearing
// failed gives recording another try. The folder must be set before this call, since journalPath
// is worked out here.
void RecoveryJournal::Rebase(const JournalHead& head) {
  Discard();
  base = head;
  failed = false;
  failure.reset();
  if (!folder.empty()) journalPath = JournalPath(folder, head.meshPath);
}

// Rebases first, so new changes are recorded against the loaded file whatever becomes of the
// journal found. The caller acts on the kind returned: a journal with steps stays open in file
// until Restored keeps it or Discard removes it.
LeftJournal RecoveryJournal::Loaded(const std::u16string& meshPath, const JournalHead& loaded) {
  Rebase(loaded);
  LeftJournal left;
  if (folder.empty()) return left;
  std::unique_ptr<JournalFile> found = makeFile();
  const Status opened = found->Open(journalPath, false);
  if (opened.Why() == Cause::Locked) {
    // Another editor is at work on this mesh and keeps the journal.
    left.kind = LeftJournal::Kind::Live;
    return left;
  }
  if (!opened) return left;
  const Result<std::vector<std::uint8_t>> bytes = found->ReadAll();
  // A journal that cannot be read is treated as damaged.
  const Result<ParsedJournal> parsed =
      bytes ? ParseJournal(*bytes) : Result<ParsedJournal>(Cause::Damaged);
  if (!parsed || (parsed->head && parsed->head->meshPath != meshPath)) {
    left.kind = LeftJournal::Kind::Refused;
    left.notice = parsed ? kForeignNotice : kDamagedNotice;
    (void)found->Remove();
    return left;
  }
  if (parsed->steps.empty()) {
    (void)found->Remove();
    return left;
  }
  // Steps are parsed only after a head, so the head is set here.
  const JournalHead& head = *parsed->head;
  left.steps = parsed->steps;
  // Only hash and size decide; a stamp that differs does not make the journal stale.
  if (head.hash != loaded.hash || head.size != loaded.size) {
    left.kind = LeftJournal::Kind::Stale;
    left.notice = kStaleNotice;
  } else {
    left.kind = LeftJournal::Kind::Restore;
  }
  // Held, so that no other editor takes it while the user is asked; the
  // torn tail goes if the steps are taken.
  file = std::move(found);
  validLength = parsed->validLength;
  return left;
}

// For when the steps have been taken: cuts the torn tail, so that the next step follows the last
// whole one. Appended after torn bytes, it would make the journal read as damaged. While file is
// held Begin returns at once and Record appends to it, so steps that are turned down need a
// Discard instead.
void RecoveryJournal::Restored() {
  if (!file) return;
  if (!file->Resize(validLength)) {
    Discard();
    failed = true;
  }
}

bool RecoveryJournal::Begin() {
  if (file) return true;
  // Without a base or folder this sets no failure, so Record stays silent too.
  if (failed || !base || folder.empty()) return false;
  file = makeFile();
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  Status begun = made ? Status(Cause::CannotWrite, made) : file->Open(journalPath, true);
  if (begun.Why() == Cause::Locked) {
    // Another editor journals this mesh: it keeps the journal.
    file.reset();
    failed = true;
    failure = kOtherEditorNotice;
    return false;
  }
  // Emptied only after Open succeeded, as until then the file may be another editor's. Old steps
  // under this name must go before the new head.
  if (begun) begun = file->Resize(0);
  if (begun) begun = file->Append(EncodeJournalHead(*base));
  if (!begun) {
    failure = CannotRecord(begun);
    Discard();
    failed = true;
    return false;
  }
  return true;
}

// Returns a notice for the user, once per failure. Later calls return nullopt though nothing is
// recorded, so nullopt does not mean that the step was written.
std::optional<std::u16string> RecoveryJournal::Record(const JournalStep& step) {
  if (!Begin()) {
    std::optional<std::u16string> told = std::move(failure);
    // A moved-from optional still holds a value, so without the reset the next call would return
    // an emptied notice.
    failure.reset();
    return told;
  }
  const Status written = file->Append(EncodeJournalStep(step));
  if (written) return std::nullopt;
  // What was written so far is still whole up to the last step; the rest
  // would be a gap, so the journal goes.
  Discard();
  // Keeps Begin from starting a new journal on the old base, which would lack the steps made so
  // far.
  failed = true;
  return CannotRecord(written);
}
