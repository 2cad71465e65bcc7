/*
 * Looks up the words for a Cause in one table and builds a Status's message from them. CauseText
 * hands out a row's text as it stands, while Status::Error starts from the same row, lets the
 * caller's detail replace the text and then joins the system's words.
 */
#include "base/status.h"

#include <iterator>

namespace {

struct CauseEntry {
  Cause cause;
  const char* text;
  // The system's words, when there are some, say all the text says and more.
  bool systemWordsSuffice;
};

constexpr CauseEntry kCauses[] = {
    {Cause::Success, "", false},
    {Cause::CannotRead, "Failed to open file", false},
    {Cause::CannotWrite, "File is open or is read only", true},
    {Cause::Locked, "File is locked by another process", true},
    {Cause::NotAMesh, "File is not a DETA mesh", false},
    {Cause::NoHardForm, "File does not contain a HARD form", false},
    {Cause::InvalidHardpoint, "File contains an invalid hardpoint", false},
    {Cause::TooLarge, "File is too large to save", false},
    {Cause::Damaged, "File is damaged and cannot be saved", false},
    {Cause::OutOfMemory, "Not enough memory to save the file", false},
    {Cause::BadName, "Hardpoint name has characters a name may not have", false},
    {Cause::NameTaken, "Hardpoint name is taken", false},
    {Cause::InvalidArgument, "Invalid argument", false},
    {Cause::Failed, "Failed", false},
};

const CauseEntry& EntryOf(Cause cause) {
  for (const CauseEntry& entry : kCauses) {
    if (entry.cause == cause) return entry;
  }
  // A value without a row reads as the last one, so Failed has to stay at the end of the table.
  return kCauses[std::size(kCauses) - 1];
}

}  // namespace

const char* CauseText(Cause cause) { return EntryOf(cause).text; }

std::string Status::Error() const {
  const CauseEntry& entry = EntryOf(why);
  std::string text = detail.empty() ? entry.text : detail;
  if (!systemError) return text;
  // Detail rules out this short form: CannotWrite with "standard output" gives "standard output: "
  // and the system's words.
  if (entry.systemWordsSuffice && detail.empty()) return systemError.message();
  return text + ": " + systemError.message();
}
