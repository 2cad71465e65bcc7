// The editor's edit fields and the characters they accept, shared with the
// command line.
#pragma once

#include <array>
#include <iterator>
#include <string>
#include <string_view>

#include "editor/control_ids.h"
#include "hardpoints/orientation.h"

// The number fields, one a value in EditorValues order.
inline constexpr int kNumberFieldIds[] = {IDC_X, IDC_Y, IDC_Z, IDC_YAW, IDC_PITCH, IDC_ROLL};
static_assert(std::size(kNumberFieldIds) == EditorValues::kCount);

// Every edit field: the name, then the numbers.
inline constexpr auto kFieldIds = [] {
  std::array<int, 1 + std::size(kNumberFieldIds)> ids{IDC_NAME};
  for (std::size_t i = 0; i < std::size(kNumberFieldIds); ++i) ids[i + 1] = kNumberFieldIds[i];
  return ids;
}();

inline constexpr std::u16string_view kNameCharacters =
    u"_-#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
inline constexpr std::u16string_view kNumberCharacters = u"-.0123456789";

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

// What the user is told when a name is taken by another hardpoint.
inline std::u16string AlreadyExistsMessage(std::u16string_view name) {
  return u"Hardpoint '" + std::u16string(name) + u"' already exists";
}
