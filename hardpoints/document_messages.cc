#include "hardpoints/document_messages.h"

#include "hardpoints/utf.h"

std::u16string DocumentMessage(const Status& status) { return ToUtf16(CauseText(status.Why())); }

// A copy too large, one without the memory or a damaged source fails the
// same way for every target.
bool AnotherPathMayHelp(const Status& status) {
  return status.Why() != Cause::TooLarge && status.Why() != Cause::Damaged &&
         status.Why() != Cause::OutOfMemory;
}
