/*
 * Builds the texts for a refused hardpoint name, picking by the status's cause and letting any
 * other failure keep its own words.
 */
#include "hardpoints/name_rules.h"

#include "hardpoints/utf.h"

std::u16string AlreadyExistsMessage(std::u16string_view name) {
  return u"Hardpoint '" + std::u16string(name) + u"' already exists";
}

std::string NameCharactersMessage(std::string_view quotedName) {
  return "name " + std::string(quotedName) +
         " may hold only letters A-Z and a-z, digits, '_', '-' and '#'";
}

std::string RefusedNameMessage(const Status& why, std::string_view shownName,
                               std::string_view quotedName) {
  switch (why.Why()) {
    case Cause::NameTaken:
      // Converts to UTF-16 and back so that the wording stands in one function.
      return ToUtf8(AlreadyExistsMessage(ToUtf16(shownName)));
    case Cause::BadName:
      return NameCharactersMessage(quotedName);
    default:
      return why.Error();
  }
}
