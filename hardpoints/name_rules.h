// What a hardpoint's name may hold and when a new one is refused, with the
// words users are told, for the editor and the command line alike.
#pragma once

#include <string>
#include <string_view>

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

// Why a new name is refused.
enum class NameProblem {
  None,
  Characters,  // it holds a character other than the name characters
  Taken,       // another hardpoint has it
};

// The order of the rules: a name that may not be written at all is refused
// for that, taken or not. taken: another hardpoint has the name.
inline NameProblem NewNameProblem(std::u16string_view name, bool taken) {
  if (!IsNameText(name)) return NameProblem::Characters;
  return taken ? NameProblem::Taken : NameProblem::None;
}

// What the user is told when a name is taken by another hardpoint.
std::u16string AlreadyExistsMessage(std::u16string_view name);
// What the user is told when a name holds other characters; quotedName is the
// name as the caller quotes what it was given (UTF-8).
std::string NameCharactersMessage(std::string_view quotedName);
