#include "hardpoints/document_messages.h"

#include "hardpoints/utf.h"

std::u16string DocumentMessage(const Status& status) {
  std::u16string message = ToUtf16(CauseText(status.Why()));
  // A failed write's own words say where the old content went when it could
  // not be put back; the user must hear that.
  if (status.Why() == Cause::CannotWrite && !status.Detail().empty())
    message += u"\n" + ToUtf16(status.Detail());
  return message;
}

// A copy too large or a damaged source fails the same way for every target.
bool AnotherPathMayHelp(const Status& status) {
  return status.Why() != Cause::TooLarge && status.Why() != Cause::Damaged;
}
