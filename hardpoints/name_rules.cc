#include "hardpoints/name_rules.h"

std::u16string AlreadyExistsMessage(std::u16string_view name) {
  return u"Hardpoint '" + std::u16string(name) + u"' already exists";
}

std::string NameCharactersMessage(std::string_view quotedName) {
  return "name " + std::string(quotedName) +
         " may hold only letters A-Z and a-z, digits, '_', '-' and '#'";
}
