#include "editor/save_failure.h"

std::u16string SaveFailureMessage(SaveError error) {
  switch (error) {
    case SaveError::TooLarge:
      return u"File is too large to save";
    case SaveError::Damaged:
      return u"File is damaged and cannot be saved";
    case SaveError::None:
    case SaveError::CannotWrite:
      break;
  }
  return u"File is open or is read only";
}

// A copy too large or a damaged source fails the same way for every target.
bool AnotherPathMayHelp(SaveError error) {
  return error != SaveError::TooLarge && error != SaveError::Damaged;
}
