// What a hardpoint's name may hold and when a new one is refused, with the
// words users are told, for the editor and the command line alike.
#pragma once

#include <string>
#include <string_view>

#include "base/status.h"

inline constexpr std::u16string_view kNameCharacters =
    u"_-#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// True when every code unit of text is one of the name characters. By ranges
// rather than a search of kNameCharacters, which costs a scan of the set per
// code unit: the command line checks every name of a whole table at once.
inline bool IsNameText(std::u16string_view text) {
  for (const char16_t c : text) {
    const bool letterOrDigit =
        (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    if (!letterOrDigit && c != u'_' && c != u'-' && c != u'#') return false;
  }
  return true;
}

// Where a new name comes from, which decides whether its characters are
// checked.
enum class NameSource {
  Given,  // text given from anywhere: it must be name text
  // The editor's name field: it holds what its filter let through (name text
  // already) or a name read from the file, which stays as the file has it.
  EditorField,
};

// Why a new name is refused, in the rules' order: a name that may not be
// written at all is refused for that (BadName), taken or not; then a name
// another hardpoint has (NameTaken). taken: another hardpoint has the name.
inline Status NewNameStatus(std::u16string_view name, bool taken,
                            NameSource source = NameSource::Given) {
  if (source == NameSource::Given && !IsNameText(name)) return Status(Cause::BadName);
  return taken ? Status(Cause::NameTaken) : Status();
}

// What the user is told when a name is taken by another hardpoint.
std::u16string AlreadyExistsMessage(std::u16string_view name);
// What the user is told when a name holds other characters; quotedName is the
// name as the caller quotes what it was given (UTF-8).
std::string NameCharactersMessage(std::string_view quotedName);
// What the user is told when a new name is refused (NewNameStatus, or an edit
// that applies it), by the editor and the command line alike: whose the name
// is, what a name may hold, or another failure in its own words. shownName is
// the name as the client shows it (the command line cuts a long one),
// quotedName as it quotes it; both UTF-8.
std::string RefusedNameMessage(const Status& why, std::string_view shownName,
                               std::string_view quotedName);
