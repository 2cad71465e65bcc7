// The characters the editor's fields accept, shared with the command line.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::u16string_view kNameCharacters =
    u"_-#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
inline constexpr std::u16string_view kNumberCharacters = u"-.0123456789";

// True when every code unit of text is one of the name characters.
inline bool IsNameText(std::u16string_view text) {
  return text.find_first_not_of(kNameCharacters) == std::u16string_view::npos;
}

// What the user is told when a name is taken by another hardpoint.
inline std::u16string AlreadyExistsMessage(std::u16string_view name) {
  return u"Hardpoint '" + std::u16string(name) + u"' already exists";
}
